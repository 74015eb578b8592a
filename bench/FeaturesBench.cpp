// Cost of one lirn::Features::update frame at 48 kHz with 800 new samples of stereo noise per
// frame (60 fps). Only the update is timed; feeding the analyzer is not. Prints; judges nothing.

#include "Analyzer.h"
#include "Features.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kPerFrame = 800;
constexpr int kFrames = 3000;
constexpr int kRepetitions = 5;
} // namespace

int main()
{
    // 64 frames of noise, 51,200 samples per channel, read cyclically by frame % 64.
    std::vector<float> left(static_cast<size_t>(kPerFrame) * 64), right(left.size());
    juce::Random random(20240611);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 2.0f * random.nextFloat() - 1.0f;
        right[i] = 2.0f * random.nextFloat() - 1.0f;
    }

    auto analyzer = std::make_unique<lirn::Analyzer>();
    auto features = std::make_unique<lirn::Features>();
    analyzer->prepare(kRate);
    features->prepare(kRate);
    const lirn::Transport transport { 120.0, 0.0, false, true };

    // now is a clock advanced by 1/60 s per frame, as a 60 fps render loop would pass it.
    double best = 1e30, now = 1.0;
    float sink = 0.0f;
    for (int r = 0; r < kRepetitions; ++r)
    {
        double total = 0.0;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            const size_t at = static_cast<size_t>(frame % 64) * kPerFrame;
            // Feeding the analyzer happens before the clock starts, so its cost stays out of the
            // figure.
            analyzer->process(left.data() + at, right.data() + at, kPerFrame);
            now += 1.0 / 60.0;
            const auto start = std::chrono::steady_clock::now();
            features->update(*analyzer, now, transport, 1.0f);
            total +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            sink += features->bandRaw[40];
        }
        // The mean time per frame of the best repetition; for example, a total of 0.3 s over 3000
        // frames is 100 µs.
        best = std::min(best, total / kFrames);
    }
    std::printf("features: %.1f us per update frame (best of %d runs of %d frames)\n", best * 1e6,
                kRepetitions, kFrames);
    return sink < 0.0f ? 2 : 0; // keeps the results live
}
