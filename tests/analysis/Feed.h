#pragma once

#include "Analyzer.h"
#include "Signals.h"

#include <vector>

namespace lirn::test
{

/** Every history event that came out of the analyzer, drained after each host block. */
struct FeedResult
{
    std::vector<HistEvent> events;
};

/** Prepares a fresh analyzer at `rate` and feeds it `signal` in blocks of `blockSize`. */
FeedResult feed(Analyzer& analyzer, double rate, const Stereo& signal, int blockSize);

/** Reads every event waiting in the analyzer's history ring. */
void drain(Analyzer& analyzer, std::vector<HistEvent>& out);

} // namespace lirn::test
