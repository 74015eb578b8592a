#pragma once

// What the draw benchmarks share: a headless picture with a built drawing layer, the analysis
// at 48 kHz that its one tile reads, the context of that tile, and the thread's CPU clock.
#include "Analyzer.h"
#include "Content.h"
#include "Features.h"
#include "Gfx.h"
#include "HeadlessRenderer.h"
#include "MeterData.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace lirnbench
{

inline double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct DrawBench
{
    static constexpr double kRate = 48000.0;

    DrawBench(int w, int h) : width(w), height(h), renderer(w, h)
    {
        analyzer->prepare(kRate);
        features->prepare(kRate);
        data.reset();
    }

    int width, height;
    lirn::HeadlessRenderer renderer;
    lirn::Gfx gfx;
    std::vector<lirn::Hit> hits;
    std::unique_ptr<lirn::Analyzer> analyzer = std::make_unique<lirn::Analyzer>();
    std::unique_ptr<lirn::Features> features = std::make_unique<lirn::Features>();
    lirn::MeterData data;

    /** False, with a line on stderr, when no headless context or drawing layer can be made. */
    bool open()
    {
        if (! renderer.open())
        {
            std::fprintf(stderr, "headless GL: %s\n", renderer.error.c_str());
            return false;
        }
        return gfx.buildShaders() && gfx.buildAtlas();
    }

    /** One tile over the whole picture at 60 frames/s, every setting neutral. */
    lirn::Ctx tile()
    {
        lirn::Ctx ctx { gfx };
        ctx.features = features.get();
        ctx.meters = &data;
        ctx.palette = &lirn::kPalettes[0];
        ctx.w = static_cast<float>(width);
        ctx.h = static_cast<float>(height);
        ctx.dt = 1.0f / 60.0f;
        ctx.speed = ctx.sensitivity = ctx.lineWeight = 1;
        ctx.ui = lirn::tileUi(ctx.w, ctx.h);
        ctx.hits = &hits;
        return ctx;
    }

    /** Empties the lists as a new frame does, without sending them. */
    void clear()
    {
        gfx.resetBatch();
        hits.clear();
    }

    size_t vertexCount() const { return gfx.vertices.size() / lirn::Gfx::kFloatsPerVertex; }

    void close()
    {
        clear();
        gfx.release();
    }
};

} // namespace lirnbench
