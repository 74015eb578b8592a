// Spectrum landscapes drawn afresh each frame (layers, dune, columns) and the scrolling
// waveform envelope (tide).
#include "AutoGain.h"
#include "BandSampling.h"
#include "Features.h"
#include "LandscapeVisuals.h"
#include "TileCentre.h"

#include <algorithm>
#include <cmath>

namespace lirn
{

void V_Strata::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    setAdditive(g, true);
    const float drift = ctx.angle(0.8);
    for (int i = 0; i < 7; ++i)
    {
        const float fi = static_cast<float>(i);
        const float swell = ctx.angle(0.12f * fi + 0.5f);
        const float level = bandMean(ctx.features->bandLevel, 96 * i / 7, 96 * (i + 1) / 7);
        clearLine();
        for (int j = 0; j < 96; ++j)
        {
            const float px = ctx.x + static_cast<float>(j) * ctx.w / 95.0f;
            const float u = 0.6f * std::sin(swell + 0.011f * px * (0.25f * fi + 1)) +
                            0.4f * std::sin(0.027f * px - drift + fi);
            add(px, ctx.y + (1.0f - (fi + 0.6f) / 7.6f) * ctx.h -
                        0.16f * ctx.h * level * (0.3f * u + 0.7f) - 0.015f * ctx.h * u);
        }
        const RGB c = colour(ctx, fi / 6.0f);
        // Seven fills add up toward the bottom: faint each, so the stack keeps its colours.
        g.fillUnder(pts.data(), 96, ctx.y + ctx.h, c, 0.045f, 0.0f);
        strokeOne(g, c, 0.55f, 1.3f * ctx.lineWeight, false);
    }
}

void V_Dune::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const RGB bg = ctx.palette->bg;
    for (int i = 0; i < 5; ++i)
    {
        const float fi = static_cast<float>(i);
        const float M = bandMean(ctx.features->bandLevel, (384 - 96 * i) / 5, (480 - 96 * i) / 5);
        const float u = -(1.6f * M + 0.35f) * 0.1f * ctx.h;
        // Each layer drifts at its own pixels per second; its waves' phases are taken from the
        // clock one by one, so they stay precise however long it has run.
        const double pixelsPerSecond = (0.1 * fi + 0.1) * 0.4 * ctx.w;
        const float k1 = 0.0055f * (0.2f * fi + 1), k2 = 0.0137f, k3 = 0.031f;
        const float a1 = ctx.angle(k1 * pixelsPerSecond), a2 = ctx.angle(k2 * pixelsPerSecond),
                    a3 = ctx.angle(k3 * pixelsPerSecond);
        clearLine();
        for (int j = 0; j < 120; ++j)
        {
            const float px = ctx.x + static_cast<float>(j) * ctx.w / 119.0f;
            add(px, ctx.y + (0.13f * fi + 0.4f) * ctx.h +
                        u * (0.55f * std::sin(k1 * px + a1) +
                             0.35f * std::sin(k2 * px + a2 + 1.7f * fi) +
                             0.2f * std::sin(k3 * px + a3 + 2 * fi) + 0.7f));
        }
        const RGB c = colour(ctx, fi / 4.0f);
        const float mix = 0.06f * fi + 0.08f;
        // The sand is a dark shade of its line's colour; a pale colour darkened reads grey, so
        // its chroma grows, up to twice, until it is as saturated as a half-strong colour.
        const RGB sand { bg.r + (c.r - bg.r) * mix, bg.g + (c.g - bg.g) * mix,
                         bg.b + (c.b - bg.b) * mix };
        const float hi = std::max({ c.r, c.g, c.b }), lo = std::min({ c.r, c.g, c.b });
        const float boost = std::clamp(0.5f * hi / std::max(hi - lo, 1e-3f), 1.0f, 2.0f);
        const float grey = 0.2126f * sand.r + 0.7152f * sand.g + 0.0722f * sand.b;
        auto hue = [grey, boost](float v) { return std::max(grey + boost * (v - grey), 0.0f); };
        // The opaque sand hides the dunes behind.
        setAdditive(g, false);
        g.fillUnder(pts.data(), 120, ctx.y + ctx.h, { hue(sand.r), hue(sand.g), hue(sand.b) }, 1.0f,
                    1.0f);
        setAdditive(g, true);
        strokeOne(g, c, 0.1f * fi + 0.45f, 1.2f * ctx.lineWeight, false);
    }
}

void V_Tide::draw(Ctx& ctx)
{
    static constexpr AutoGain kGain { 0.9f, 0.0f, 8.0f, 0.05f, 1.5f };
    const Features& f = *ctx.features;
    setAdditive(ctx.gfx, true);
    envelope.pushBack() = { f.monoMin, f.monoMax, f.monoRms };

    const int N = envelope.size();
    const int V = std::min(std::max(static_cast<int>(ctx.w / (2.0f * ctx.ui)), 60), 900);
    const int shown = std::min(N, V);
    const float d = ctx.w / static_cast<float>(V), bw = std::max(0.8f * d, 1.0f);
    auto reach = [](const Col& c) { return std::max(c.max, -c.min); };

    float p = 0.0f;
    for (int i = 0; i < shown; ++i)
        p = std::max(p, reach(envelope[N - 1 - i]));
    kGain.follow(gain, p, ctx.dt);
    const float k = 0.46f * ctx.h * gain, cy = tileCentre(ctx).cy;

    for (int i = 0; i < shown; ++i)
    {
        const Col& c = envelope[N - 1 - i];
        const float cx = ctx.x + ctx.w - static_cast<float>(i + 1) * d;
        // The two bars add up where they overlap: kept below white so the palette shows.
        const RGB tint = colour(ctx, std::clamp(reach(c) * gain, 0.0f, 0.85f));
        ctx.gfx.rect(cx, cy - c.max * k, bw, (c.max - c.min) * k, tint, 0.25f);
        ctx.gfx.rect(cx, cy - c.rms * k, bw, 2.0f * c.rms * k, tint, 0.4f);
    }
}

void V_Bands::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);
    const float c = 0.06f * tileCentre(ctx).m;
    const float p = (ctx.w - 2.0f * c) / 64.0f, Yb = ctx.y + ctx.h - c;
    const float tall = (ctx.h - 2.0f * c) * 0.94f;
    for (int i = 0; i < 64; ++i)
    {
        const int k = i + i / 2;
        const float H = tall * f.bandLevel[k];
        const float left = ctx.x + c + static_cast<float>(i) * p + 0.16f * p;
        g.rectGrad(left, Yb - H, 0.68f * p, H, colour(ctx, 0.95f), 0.85f, colour(ctx, 0.05f), 0.2f,
                   true);
        g.rect(left, Yb - tall * f.bandPeak[k] - 1.5f * ctx.ui, 0.68f * p, 1.5f * ctx.ui,
               colour(ctx, 1.0f), 0.8f);
    }
}

} // namespace lirn
