// CPU time of one `draw` of each meter in a 1080 x 1920 tile, on a headless context, after
// five seconds of low-passed noise have filled the meter data and features. Only the batching
// is timed: the vertex lists are emptied between draws and never sent. Prints; judges nothing.

#include "DrawBench.h"
#include "MeterData.h"
#include "MeterRegistry.h"
#include "MeterUpdate.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>
#include <memory>

namespace
{
constexpr int kWidth = 1080, kHeight = 1920;
constexpr int kFrame = 800; // 60 fps at 48 kHz
constexpr int kDraws = 300;

} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    lirnbench::DrawBench bench(kWidth, kHeight);
    if (! bench.open())
        return 1;

    auto& analyzer = bench.analyzer;
    std::atomic<bool> noReset { false };
    juce::Random random(5);
    float l = 0, r = 0, L[kFrame], R[kFrame];
    for (int frame = 0; frame < 300; ++frame)
    {
        for (int i = 0; i < kFrame; ++i)
        {
            l += 0.2f * (0.5f * (2 * random.nextFloat() - 1) - l);
            r += 0.2f * (0.5f * (2 * random.nextFloat() - 1) - r);
            L[i] = l;
            R[i] = r;
        }
        analyzer->process(L, R, kFrame);
        bench.features->update(*analyzer, frame / 60.0, {}, 1.0f);
        lirn::updateMeterData(bench.data, *analyzer, {}, 0, noReset, 1.0 / 60.0);
    }

    for (const auto& row : lirn::kMeterRows)
    {
        auto meter = row.make();
        lirn::Ctx ctx = bench.tile();
        double spent = 0;
        for (int i = -10; i < kDraws; ++i) // the first ten grow the lists
        {
            bench.clear();
            const double start = lirnbench::threadSeconds();
            meter->draw(ctx);
            if (i >= 0)
                spent += lirnbench::threadSeconds() - start;
        }
        std::printf("meter %3d %-17s %7.3f ms CPU per draw, %7zu vertices\n", row.id, row.name,
                    1000.0 * spent / kDraws, bench.vertexCount());
        meter->release(bench.gfx);
    }
    bench.close();
    return 0;
}
