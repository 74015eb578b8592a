// CPU time of one `draw` of each meter in a 1080 x 1920 tile, on a headless context, after
// five seconds of low-passed noise have filled the meter data and features. Only the batching
// is timed: the vertex lists are emptied between draws and never sent. Prints; judges nothing.

#include "Analyzer.h"
#include "Features.h"
#include "Gfx.h"
#include "HeadlessRenderer.h"
#include "MeterData.h"
#include "MeterRegistry.h"
#include "MeterUpdate.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
constexpr int kWidth = 1080, kHeight = 1920;
constexpr int kFrame = 800; // 60 fps at 48 kHz
constexpr int kDraws = 300;

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    lirn::HeadlessRenderer renderer(kWidth, kHeight);
    if (! renderer.open())
    {
        std::fprintf(stderr, "headless GL: %s\n", renderer.error.c_str());
        return 1;
    }
    lirn::Gfx gfx;
    if (! gfx.buildShaders() || ! gfx.buildAtlas())
        return 1;

    auto analyzer = std::make_unique<lirn::Analyzer>();
    auto features = std::make_unique<lirn::Features>();
    lirn::MeterData data;
    analyzer->prepare(48000.0);
    features->prepare(48000.0);
    data.reset();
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
        features->update(*analyzer, frame / 60.0, {}, 1.0f);
        lirn::updateMeterData(data, *analyzer, {}, 0, noReset, 1.0 / 60.0);
    }

    const lirn::Palette& palette = lirn::kPalettes[0];
    std::vector<lirn::Hit> hits;
    for (const auto& row : lirn::kMeterRows)
    {
        auto meter = row.make();
        lirn::Ctx ctx { gfx };
        ctx.features = features.get();
        ctx.meters = &data;
        ctx.palette = &palette;
        ctx.w = kWidth;
        ctx.h = kHeight;
        ctx.dt = 1.0f / 60.0f;
        ctx.speed = ctx.sensitivity = ctx.lineWeight = 1;
        ctx.ui = lirn::tileUi(kWidth, kHeight);
        ctx.hits = &hits;
        double spent = 0;
        for (int i = -10; i < kDraws; ++i) // the first ten grow the lists
        {
            gfx.vertices.clear();
            gfx.ranges.clear();
            gfx.curMode = -1;
            hits.clear();
            const double start = threadSeconds();
            meter->draw(ctx);
            if (i >= 0)
                spent += threadSeconds() - start;
        }
        std::printf("meter %3d %-17s %7.3f ms CPU per draw, %7zu vertices\n", row.id, row.name,
                    1000.0 * spent / kDraws, gfx.vertices.size() / lirn::Gfx::kFloatsPerVertex);
        meter->release(gfx);
    }
    gfx.vertices.clear();
    gfx.ranges.clear();
    gfx.release();
    return 0;
}
