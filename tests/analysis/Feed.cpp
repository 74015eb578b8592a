/*
 * Prepares the analyzer, then feeds a stereo signal through it in host-sized blocks, draining the
 * history ring into one list of events after each block.
 */
#include "Feed.h"

#include <algorithm>

namespace lirn::test
{

void drain(Analyzer& analyzer, std::vector<HistEvent>& out)
{
    int r = analyzer.histRead.load();
    while (r != analyzer.histWrite.load())
    {
        out.push_back(analyzer.hist[r]);
        r = (r + 1) % Analyzer::kHistSize;
        analyzer.histRead.store(r);
    }
}

FeedResult feed(Analyzer& analyzer, double rate, const Stereo& signal, int blockSize)
{
    analyzer.prepare(rate);
    FeedResult result;
    for (size_t i = 0; i < signal.size(); i += static_cast<size_t>(blockSize))
    {
        // The last block takes only what is left: 1000 samples in blocks of 512 give 512, then
        // 488.
        const int n =
            static_cast<int>(std::min<size_t>(static_cast<size_t>(blockSize), signal.size() - i));
        analyzer.process(signal.L.data() + i, signal.R.data() + i, n);
        drain(analyzer, result.events);
    }
    return result;
}

} // namespace lirn::test
