// CPU time of one `draw` of each visual in a 1080 x 1920 tile, on a headless context, while a
// drum-like signal (kick, snare, bass line) moves the features: the median over 300 draws, each
// after one frame of new audio. Only the batching is timed: the vertex lists are emptied
// between draws and never sent. Prints; judges nothing.

#include "DrawBench.h"
#include "VisualRegistry.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int kWidth = 1080, kHeight = 1920;
constexpr double kRate = lirnbench::DrawBench::kRate;
constexpr int kFrame = 800; // 60 fps at 48 kHz
constexpr int kDraws = 300, kWarm = 10;

/** 120 beats a minute: a falling kick on every beat, a noise snare on every second one and a
    bass line under them. */
class Drums
{
public:
    void next(float* L, float* R, int n)
    {
        constexpr double beat = 0.5;
        const float bassHz[4] = { 55.0f, 55.0f, 65.4f, 49.0f };
        for (int i = 0; i < n; ++i, ++sample)
        {
            const double t = static_cast<double>(sample) / kRate;
            const auto b = static_cast<long>(t / beat);
            const auto u = static_cast<float>(t - static_cast<double>(b) * beat);
            kickPhase +=
                6.2831853f * (50.0f + 110.0f * std::exp(-25.0f * u)) / static_cast<float>(kRate);
            const float kick = 0.8f * std::sin(kickPhase) * std::exp(-9.0f * u);
            const float snare =
                b % 2 == 1 ? 0.4f * (2.0f * random.nextFloat() - 1.0f) * std::exp(-18.0f * u) : 0;
            bassPhase += 6.2831853f * bassHz[(b / 2) % 4] / static_cast<float>(kRate);
            const float bass = 0.3f * std::sin(bassPhase);
            L[i] = kick + snare + bass;
            R[i] = kick + 0.8f * snare + bass;
        }
    }

private:
    juce::Random random { 7 };
    long sample = 0;
    float kickPhase = 0, bassPhase = 0;
};
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    lirnbench::DrawBench bench(kWidth, kHeight);
    if (! bench.open())
        return 1;

    Drums drums;
    float L[kFrame], R[kFrame];
    double now = 0;
    auto step = [&]
    {
        drums.next(L, R, kFrame);
        bench.analyzer->process(L, R, kFrame);
        now += 1.0 / 60.0;
        bench.features->update(*bench.analyzer, now, {}, 1.0f);
    };
    for (int frame = 0; frame < 120; ++frame)
        step();

    std::vector<double> times(kDraws);
    for (const auto& row : lirn::kVisualRows)
    {
        if (row.make == nullptr)
            continue;
        auto visual = row.make();
        lirn::Ctx ctx = bench.tile();
        size_t vertices = 0;
        for (int i = -kWarm; i < kDraws; ++i) // the first draws grow the lists
        {
            step();
            ctx.time = static_cast<float>(now);
            bench.clear();
            const double start = lirnbench::threadSeconds();
            visual->draw(ctx);
            if (i >= 0)
                times[static_cast<size_t>(i)] = lirnbench::threadSeconds() - start;
            vertices = std::max(vertices, bench.vertexCount());
        }
        std::nth_element(times.begin(), times.begin() + kDraws / 2, times.end());
        std::printf("visual %2d %-14s %7.3f ms CPU per draw (median), %7zu vertices at most\n",
                    row.id, row.name, 1000.0 * times[kDraws / 2], vertices);
    }
    bench.close();
    return 0;
}
