#pragma once

#include "Silence.h"

namespace lirn
{

/** One 100 ms measurement block, as the analyzer publishes it for the meter history. */
struct HistEvent
{
    float momentary = kSilentDb;    // LUFS, last 400 ms
    float shortTerm = kSilentDb;    // LUFS, last 3 s
    float truePeakDb = kSilentDb;   // dBTP, highest of either channel in the block
    float samplePeakDb = kSilentDb; // dBFS, highest of either channel in the block
    float rmsLDb = kSilentDb;       // dBFS over 300 ms
    float rmsRDb = kSilentDb;
    float correlation = 0.0f; // -1..+1 over 300 ms
    float psr = 0.0f;         // dB, peak to short-term loudness
    // Seconds of audio behind the short-term value: 3 for a whole window, less in the first
    // 2.9 s after a start or a reset of the analyzer. Events made by hand are whole.
    float shortTermSeconds = 3.0f;
};

} // namespace lirn
