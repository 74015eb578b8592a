// Cost of one meter-data update per 60 fps frame once an hour of history has been gathered:
// every sixth frame drains one 100 ms event (integrated loudness over every value so far), every
// sixtieth also computes the loudness range. Prints the mean and the slowest frame; judges nothing.

#include "Analyzer.h"
#include "MeterUpdate.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace
{
constexpr int kHourOfEvents = 36000;
constexpr int kFrames = 600; // 10 s at 60 fps
constexpr double kFrameTime = 1.0 / 60.0;

void pushEvent(lirn::Analyzer& a, juce::Random& random)
{
    lirn::HistEvent e;
    e.momentary = -30.0f + 20.0f * random.nextFloat();
    e.shortTerm = -25.0f + 10.0f * random.nextFloat();
    e.truePeakDb = -3.0f * random.nextFloat();
    const int w = a.histWrite.load();
    a.hist[w] = e;
    a.histWrite.store((w + 1) % lirn::Analyzer::kHistSize);
}
} // namespace

int main()
{
    auto analyzer = std::make_unique<lirn::Analyzer>();
    auto meters = std::make_unique<lirn::MeterData>();
    std::atomic<bool> noReset { false };
    const lirn::HostInfo host;
    juce::Random random(3);
    for (int i = 0; i < kHourOfEvents; ++i)
    {
        pushEvent(*analyzer, random);
        if (i % 1000 == 999)
            lirn::updateMeterData(*meters, *analyzer, host, 0, noReset, 0.1);
    }
    lirn::updateMeterData(*meters, *analyzer, host, 0, noReset, 0.1);

    double total = 0.0, slowest = 0.0;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        if (frame % 6 == 0)
            pushEvent(*analyzer, random);
        const auto start = std::chrono::steady_clock::now();
        lirn::updateMeterData(*meters, *analyzer, host, 0, noReset, kFrameTime);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        total += us;
        slowest = std::max(slowest, us);
    }
    std::printf("meter data after one hour: %.1f us per frame on average, slowest frame %.1f us "
                "(%zu momentary values)\n",
                total / kFrames, slowest, meters->momentaryHist.size());
    return 0;
}
