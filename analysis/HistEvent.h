#pragma once

namespace lirn
{

/** One 100 ms measurement block, as the analyzer publishes it for the meter history. */
struct HistEvent
{
    float momentary = -120.0f;    // LUFS, last 400 ms
    float shortTerm = -120.0f;    // LUFS, last 3 s
    float truePeakDb = -120.0f;   // dBTP, highest of either channel in the block
    float samplePeakDb = -120.0f; // dBFS, highest of either channel in the block
    float rmsLDb = -120.0f;       // dBFS over 300 ms
    float rmsRDb = -120.0f;
    float correlation = 0.0f; // -1..+1 over 300 ms
    float psr = 0.0f;         // dB, peak to short-term loudness
    // Seconds of audio behind the short-term value: 3 for a whole window, less in the first
    // 2.9 s after a start or a reset of the analyzer. Events made by hand are whole.
    float shortTermSeconds = 3.0f;
};

} // namespace lirn
