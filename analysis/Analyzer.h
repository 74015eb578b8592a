#pragma once

#include "HistEvent.h"
#include "KWeighting.h"
#include "TruePeak.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace lirn
{

/** The audio-thread measuring instrument: sample rings, peaks, true peaks, clip counts and,
    every 100 ms, loudness, RMS, correlation, balance, DC and one history event.
    Only the audio thread writes; other threads read the atomics and the rings. */
class Analyzer
{
public:
    static constexpr int kRingSize = 65536;
    static constexpr int kRingMask = kRingSize - 1;
    static constexpr int kHistSize = 2048;
    static constexpr int kSlots = 30; // 3 s of 100 ms blocks
    // The largest positive 16-bit sample, 1 - 2^-15: a 16-bit file's +32767 clips as -32768 does.
    static constexpr float kClipLevel = 32767.0f / 32768.0f;
    // Beyond this a sample is no audio (600 dBFS) and would overflow the filters' float stages.
    static constexpr float kLargestSample = 1e30f;

    Analyzer();

    /** Sets the rate, rebuilds the filters and resets every measurement (not the rings). */
    void prepare(double rate);

    /** Analyses n >= 1 samples of L and R. Allocates nothing and takes no lock. A sample that
        is not finite, or beyond kLargestSample, is measured (and kept in the rings) as 0 and
        counted in badSamples; the caller's audio is never touched. */
    void process(const float* L, const float* R, int n) noexcept;

    /** Ends a stream that has a last sample (a file): runs the true-peak filters on through
        zeros so the inter-sample peaks of the last samples count, and adds the unfinished block's
        counts to the counters. The call peaks then describe that tail. */
    void finish() noexcept;

    std::vector<float> ringL, ringR;
    std::atomic<int64_t> writePos { 0 };

    std::atomic<float> callPeakL { 0.0f }, callPeakR { 0.0f };
    std::atomic<float> callTruePeakL { 0.0f }, callTruePeakR { 0.0f };
    std::atomic<float> momentary { kSilentDb }, shortTerm { kSilentDb };
    std::atomic<float> rmsLDb { kSilentDb }, rmsRDb { kSilentDb };
    std::atomic<float> correlation { 0.0f }, balance { 0.0f };
    std::atomic<float> dcL { 0.0f }, dcR { 0.0f };
    std::atomic<float> blockTruePeakL { 0.0f }, blockTruePeakR { 0.0f };
    std::atomic<float> blockPeakL { 0.0f }, blockPeakR { 0.0f };
    std::atomic<int64_t> clipsL { 0 }, clipsR { 0 }, truePeakOvers { 0 }, samplesSeen { 0 };
    /** Sample instants at which L or R was not a usable number (see process). */
    std::atomic<int64_t> badSamples { 0 };
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<int> channels { 2 };
    /** Asks the audio thread to start every measurement over at its next call. */
    std::atomic<bool> resetRequest { false };

    /** Single-producer single-consumer ring: the audio thread advances histWrite, the meter
        data's update (the only consumer) advances histRead. Full when histWrite + 1 == histRead. */
    HistEvent hist[kHistSize];
    std::atomic<int> histWrite { 0 }, histRead { 0 };
    /** Requested resets applied so far, and histWrite at the latest: the consumer skips the
        events before the mark, which measured audio from before the reset. */
    std::atomic<uint32_t> resetsApplied { 0 };
    std::atomic<int> histResetMark { 0 };

private:
    struct Slot
    {
        double kMeanL = 0.0, kMeanR = 0.0;     // K-weighted mean squares
        double rawMeanL = 0.0, rawMeanR = 0.0; // raw mean squares
        double meanLR = 0.0;
        float truePeak = 0.0f; // max of both channels
    };

    struct BlockSums
    {
        simd::Double2 kSquares {}, squares {}, sums {};
        double crossLR = 0.0;
        float peakL = 0.0f, peakR = 0.0f, truePeakL = 0.0f, truePeakR = 0.0f;
        int64_t clipsL = 0, clipsR = 0, overs = 0;
    };

    void reset() noexcept;
    void measure(int64_t start, const float* L, const float* R, int n, float callMax[4]) noexcept;
    void analyseRun(const float* L, const float* R, int n, float callMax[4]) noexcept;
    void closeBlock() noexcept;
    float loudnessOfNewest(int count, float* largestTruePeak) const noexcept;

    StereoBiquad shelf, highPass;
    TruePeak truePeakL, truePeakR;
    int blockLen = 4800;
    int blockCount = 0;
    BlockSums block;
    Slot slots[kSlots];
    int slotIndex = 0;
    int slotsFilled = 0;
};

} // namespace lirn
