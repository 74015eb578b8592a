// Throughput of lirn::Analyzer against libebur128 on the same 120 s of stereo noise, in one run,
// so both figures come from the same machine state. Prints one line; judges nothing.

#include "Analyzer.h"

#include <juce_core/juce_core.h>

#include <ebur128.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Each channel gets 48000 × 120 = 5,760,000 frames; every timed pass runs over all of them.
constexpr int kRate = 48000;
constexpr int kSeconds = 120;
constexpr int kFrames = kRate * kSeconds;
// 5,760,000 / 512 = 11,250 blocks exactly, so the std::min in the loops never shortens a block
// with these constants.
constexpr int kBlock = 512;
// 4800 frames, so 1200 queries over the 120 s.
constexpr int kQueryEvery = kRate / 10; // libebur128 is asked for M and S as often as we publish
constexpr int kRepetitions = 5;

// The same samples twice over: planar left and right for lirn::Analyzer, and L R L R pairs for
// libebur128, which takes interleaved frames.
struct Signal
{
    std::vector<float> left, right, interleaved;
};

// Uniform noise in [-1, 1) from a fixed seed, built once, so every repetition of both measurements
// reads identical samples.
Signal makeNoise()
{
    Signal s;
    s.left.resize(kFrames);
    s.right.resize(kFrames);
    s.interleaved.resize(2 * static_cast<size_t>(kFrames));
    juce::Random random(20240611);
    for (size_t i = 0; i < static_cast<size_t>(kFrames); ++i)
    {
        s.left[i] = 2.0f * random.nextFloat() - 1.0f;
        s.right[i] = 2.0f * random.nextFloat() - 1.0f;
        s.interleaved[2 * i] = s.left[i];
        s.interleaved[2 * i + 1] = s.right[i];
    }
    return s;
}

// Wall-clock steady time of one call to body, in seconds.
template <typename Body> double seconds(Body&& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double timeAnalyzer(lirn::Analyzer& analyzer, const Signal& s)
{
    // prepare runs before the clock starts, so its cost is outside the figure; the same analyzer
    // object is reused for every repetition.
    analyzer.prepare(kRate);
    return seconds(
        [&]
        {
            for (int i = 0; i < kFrames; i += kBlock)
                analyzer.process(s.left.data() + i, s.right.data() + i,
                                 std::min(kBlock, kFrames - i));
        });
}

double timeEbur128(const Signal& s)
{
    // State creation and destruction stay outside the timed region; on failure the whole benchmark
    // exits with status 1.
    ebur128_state* st = ebur128_init(2, kRate,
                                     EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I |
                                         EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    if (st == nullptr)
    {
        std::fprintf(stderr, "ebur128_init failed\n");
        std::exit(1);
    }
    const double t = seconds(
        [&]
        {
            int nextQuery = kQueryEvery;
            for (int i = 0; i < kFrames; i += kBlock)
            {
                const int n = std::min(kBlock, kFrames - i);
                ebur128_add_frames_float(st, s.interleaved.data() + 2 * static_cast<size_t>(i),
                                         static_cast<size_t>(n));
                // A query fires on the first block whose end reaches the boundary: the first is
                // the block at 4608, ending at 5120 ≥ 4800, after which the boundary moves to
                // 9600.
                if (i + n >= nextQuery)
                {
                    // Both results land in one variable and are never read; the calls are there
                    // only for their cost.
                    double loudness = 0.0;
                    ebur128_loudness_momentary(st, &loudness);
                    ebur128_loudness_shortterm(st, &loudness);
                    nextQuery += kQueryEvery;
                }
            }
        });
    ebur128_destroy(&st);
    return t;
}
} // namespace

int main()
{
    const Signal noise = makeNoise();
    auto analyzer = std::make_unique<lirn::Analyzer>();
    // Any real time is below 1e30, so the first repetition always sets both bests.
    double best = 1e30, bestReference = 1e30;
    // Interleaved, so drift in clock or load hits both alike.
    for (int r = 0; r < kRepetitions; ++r)
    {
        best = std::min(best, timeAnalyzer(*analyzer, noise));
        bestReference = std::min(bestReference, timeEbur128(noise));
    }
    // Times real time is audio seconds over best seconds; a ratio above 1 means lirn::Analyzer was
    // faster than libebur128.
    const double x = kSeconds / best, y = kSeconds / bestReference;
    std::printf("analyzer: %.1f times real time, libebur128: %.1f times real time, ratio %.2f\n", x,
                y, x / y);
    return 0;
}
