#pragma once

#include "FilePlayer.h"
#include "WaitFor.h"

#include <cmath>

namespace lirn::test
{

/** The player's read-ahead thread fills its buffer in the background. True once it has read the
    file from `fromSeconds` on to past `toSeconds` (positions counted on across loops), so that a
    callback can play that far; a read ahead of an older position lies beyond the buffer's reach
    and does not count. */
inline bool readAhead(const lirn::FilePlayer& player, double fromSeconds, double toSeconds)
{
    // The resampler reads a few samples past what it plays.
    constexpr long long kMargin = 64;
    const double rate = player.reader->sampleRate;
    const auto need = std::llround(std::ceil(toSeconds * rate)) + kMargin;
    const auto reach = std::llround(fromSeconds * rate) + lirn::FilePlayer::kReadAheadSamples;
    return waitFor(
        [&]
        {
            const auto at = player.readerSource->getNextReadPosition();
            return at >= need && at <= reach;
        });
}

} // namespace lirn::test
