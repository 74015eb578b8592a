#pragma once

#include "Contents.h"
#include "Features.h"
#include "GlSession.h"
#include "MeterData.h"

#include <cmath>
#include <memory>
#include <vector>

// Draws a visual frame by frame into the shared test context, without the canvas.
namespace lirntest
{

// Red at 0, green at 0.5, blue at 1, to tell palette positions apart.
inline const lirn::Palette kRgb {
    "rgb", { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 0, 0, 0 }, false
};

/** The context of one tile of the test frame: sensitivity and line weight 1, time 0. */
inline lirn::Ctx tileContext(lirn::Gfx& g, const lirn::Features& features,
                             const lirn::MeterData& meters, const lirn::Palette& palette, float x,
                             float y, float w, float h, std::vector<lirn::Hit>& hits)
{
    lirn::Ctx ctx { g };
    ctx.features = &features;
    ctx.meters = &meters;
    ctx.palette = &palette;
    ctx.x = x;
    ctx.y = y;
    ctx.w = w;
    ctx.h = h;
    ctx.sensitivity = 1;
    ctx.lineWeight = 1;
    ctx.ui = lirn::tileUi(w, h);
    ctx.hits = &hits;
    return ctx;
}

struct VisualHarness
{
    std::unique_ptr<lirn::Features> owned = std::make_unique<lirn::Features>();
    lirn::Features& features = *owned;
    lirn::MeterData meters;
    std::vector<lirn::Hit> hits;
    const lirn::Palette* palette = &kRgb;
    float x = 150, y = 40, w = 800, h = 600;
    double time = 0;

    float cx() const { return x + w / 2; }
    float cy() const { return y + h / 2; }

    /** One frame of `v` into an emptied drawing layer, which is returned with its vertices. */
    lirn::Gfx& frame(lirn::Content& v, float dt)
    {
        lirn::Gfx& g = builtGfx();
        lirn::Ctx ctx = tileContext(g, features, meters, *palette, x, y, w, h, hits);
        ctx.time = time;
        ctx.dt = dt;
        v.draw(ctx);
        time += dt;
        return g;
    }

    void frames(lirn::Content& v, int n, float dt)
    {
        for (int i = 0; i < n; ++i)
            frame(v, dt);
    }

    /** Music-like values in every feature the visuals read: a tilted spectrum, a 440 Hz tone
        in the waves, a beat half through. */
    void loud()
    {
        using lirn::Features;
        for (int k = 0; k < Features::kBands; ++k)
        {
            const float v = 0.25f + 0.6f * std::fabs(std::sin(0.21f * static_cast<float>(k)));
            features.bandLevel[k] = features.bandSlow[k] = features.bandRaw[k] = v;
            features.bandPeak[k] = std::min(v + 0.1f, 1.0f);
        }
        wave(0.6f, 0.6f);
        features.level = 0.7f;
        features.bass = features.low = features.mid = features.high = 0.6f;
        features.centroid = 0.4f;
        features.beatPhase = 0.5f;
    }

    /** A 440 Hz sine in every waveform, scaled per channel; mono is their mean. */
    void wave(float left, float right)
    {
        using lirn::Features;
        auto s = [](int i)
        { return std::sin(6.2831853f * 440.0f * static_cast<float>(i) / 48000); };
        for (int i = 0; i < Features::kWaveSize; ++i)
        {
            features.waveL[i] = left * s(i);
            features.waveR[i] = right * s(i);
            features.waveMono[i] = 0.5f * (features.waveL[i] + features.waveR[i]);
        }
        for (int i = 0; i < Features::kLongSize; ++i)
        {
            features.longL[i] = left * s(i);
            features.longR[i] = right * s(i);
        }
        const float peak = 0.5f * std::fabs(left + right);
        features.monoMax = peak;
        features.monoMin = -peak;
        features.monoRms = 0.7071f * peak;
    }
};

/** Position and colour of vertex i of the drawing layer's list. */
struct Vertex
{
    float x, y, r, g, b, a;
};
inline Vertex vertexAt(const lirn::Gfx& g, size_t i)
{
    const float* v = g.vertices.data() + i * lirn::Gfx::kFloatsPerVertex;
    return { v[0], v[1], v[2], v[3], v[4], v[5] };
}
inline size_t vertexCount(const lirn::Gfx& g)
{
    return g.vertices.size() / lirn::Gfx::kFloatsPerVertex;
}

} // namespace lirntest
