// Organic pulses: figures that breathe and beat with the onsets and envelopes.
#include "OrganicVisuals.h"

#include "BandSampling.h"
#include "Features.h"
#include "P2.h"
#include "Projection.h"
#include "Rays.h"
#include "TileCentre.h"

#include <algorithm>
#include <cmath>

namespace lirn
{

void V_Bloom::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);
    const auto [cx, cy, m] = tileCentre(ctx);

    // Each outline pairs one feature with its own petal count, 3, 5 or 8, and its own turning
    // rate.
    const float values[3] = { f.low, f.mid, f.high };
    const float petals[3] = { 3, 5, 8 };
    const float rates[3] = { 0.2f, -0.15f, 0.1f };
    for (int k = 0; k < 3; ++k)
    {
        const float rho = ctx.angle(rates[k]);
        // At a value of 0 the outline's scale is 0.55 * 0.34 = 0.187 of the tile's shorter side;
        // at 1 it is 1.15 * 0.34 = 0.391.
        const float base = (0.55f + 0.6f * values[k]) * 0.34f * m;
        clearLine();
        for (int e = 0; e < 256; ++e)
        {
            const float a = kTwoPi * static_cast<float>(e) / 256.0f;
            // The petal factor swings from 0.24 to 1.0, so the notches sit at a quarter of a tip's
            // radius; the spectrum sampled along the outline (e / 255 reaches 1 at the last point)
            // pushes it out by up to 18 %.
            const float r = (1.0f + 0.18f * bandAt(f.bandLevel, static_cast<float>(e) / 255.0f)) *
                            (0.62f + 0.38f * std::cos(petals[k] * a + 3.0f * rho)) * base;
            // Adding rho to the angle turns the whole outline, while 3 * rho in the petal term
            // also slides the petals along it.
            add(cx + r * std::cos(a + rho), cy + r * std::sin(a + rho));
        }
        strokeOne(g, colour(ctx, 0.4f * static_cast<float>(k) + 0.1f), 0.3f * values[k] + 0.5f,
                  1.4f * ctx.lineWeight, true);
    }
    g.dot(cx, cy, 5.0f * f.bass + 2.0f, colour(ctx, 0.5f), 0.8f);
}

void V_Pulse::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);
    const auto [cx, cy, m] = tileCentre(ctx);

    // A ring is born only on the frame the kick crosses 0.9 from below, so a kick held high fires
    // once; kick rings start with life 1 and thickness 3, hit rings with life 0.7 and thickness
    // 1.2.
    if (f.kick > 0.9f && prevKick < 0.9f)
        waves.spawn({ 0.04f * m, 1.0f, 3.0f });
    if (f.hit > 0.9f && prevHit < 0.9f)
        waves.spawn({ 0.04f * m, 0.7f, 1.2f });
    prevKick = f.kick;
    prevHit = f.hit;

    for (Wave& w : waves)
    {
        // A kick ring lives 1 / 0.75 = 1.33 s and a hit ring 0.93 s, growing by 0.55 of the
        // shorter side each second.
        w.radius += 0.55f * m * ctx.dt;
        w.life -= 0.75f * ctx.dt;
    }
    // Dropping the dead before drawing keeps life non-negative for the pow below.
    waves.removeIf([](const Wave& w) { return w.life <= 0.0f; });
    for (const Wave& w : waves)
    {
        // A ring fades out as it nears the tile's shorter side, so the tile never cuts it.
        const float edge = std::clamp((0.48f * m - w.radius) / (0.12f * m), 0.0f, 1.0f);
        // edge is 1 up to a radius of 0.36 m and 0 from 0.48 m on; a kick ring gets there after
        // 0.8 s of its 1.33 s and is then skipped. Its colour moves toward 1 and its width toward
        // 0.8 as life drains.
        if (edge > 0.0f)
            circle(g, cx, cy, w.radius, 128, colour(ctx, 1.0f - w.life),
                   0.8f * std::pow(w.life, 1.5f) * edge,
                   (w.thickness * w.life + 0.8f) * ctx.lineWeight);
    }

    // Half opaque: a full one adds up to white under the glow in a pale palette.
    g.dot(cx, cy, (0.08f * f.level + 0.015f) * m, colour(ctx, 0.5f), 0.5f);
    circle(g, cx, cy, (0.12f * f.level + 0.05f) * m, 96, colour(ctx, 0.3f), 0.3f, ctx.lineWeight);
}

void V_Cardio::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    const float m = std::min(ctx.w, ctx.h);

    // Per frame: each kick makes a spike that rings down with alternating sign.
    beat = f.kick + 0.45f * f.hit - 0.4f * std::max(beat, 0.0f) + 0.08f * (f.level - 0.3f);
    trace.pushBack() = beat;

    setAdditive(g, false);
    // Cells of about 28 ui, at least 6 across and 4 down; the <= loops also draw both border
    // lines.
    const float cell = 28.0f * ctx.ui;
    const int nx = std::max(static_cast<int>(ctx.w / cell), 6);
    const int ny = std::max(static_cast<int>(ctx.h / cell), 4);
    const RGB gridColour = colour(ctx, 0.5f);
    for (int i = 0; i <= nx; ++i)
        g.rect(ctx.x + static_cast<float>(i) * ctx.w / static_cast<float>(nx), ctx.y, 1.0f, ctx.h,
               gridColour, 0.05f);
    for (int j = 0; j <= ny; ++j)
        g.rect(ctx.x, ctx.y + static_cast<float>(j) * ctx.h / static_cast<float>(ny), ctx.w, 1.0f,
               gridColour, 0.05f);

    setAdditive(g, true);
    const float margin = 0.06f * m, base = ctx.y + 0.62f * ctx.h;
    // Spacing is set by the capacity, 179 gaps, so a part-filled trace grows from the left margin
    // and only a full one spans to the right.
    const float step = (ctx.w - 2.0f * margin) / (decltype(trace)::kCapacity - 1);
    const RGB c = colour(ctx, 0.5f);
    clearLine();
    for (int k = 0; k < trace.size(); ++k)
    {
        add(ctx.x + margin + static_cast<float>(k) * step, base - 0.34f * ctx.h * trace[k]);
        addC(c, 0.85f * crowdedAlpha(step));
    }
    // A spike's strokes up and down lie on one another.
    thinCrowded(ink, ctx, 1, 1.4f * ctx.lineWeight, false);
    stroke(g, 1.4f * ctx.lineWeight, false);
    const int last = trace.size() - 1;
    g.dot(ctx.x + margin + static_cast<float>(last) * step, base - 0.34f * ctx.h * trace.back(),
          2.5f, colour(ctx, 0.9f), 0.9f);
}

void V_Halo::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);
    const auto [cx, cy, m] = tileCentre(ctx);

    const float R = 0.3f * m;
    // Eleven rings with s from -1 to 1 spread up to 12 * level + 1.5 ui either side of R; alpha is
    // zero at s = ±1 and highest at the middle ring.
    for (int i = 0; i <= 10; ++i)
    {
        const float s = static_cast<float>(i - 5) / 5.0f;
        circle(g, cx, cy, R + (12.0f * f.level + 1.5f) * ctx.ui * s, 160,
               colour(ctx, 0.5f + 0.3f * s), 0.45f * (1.0f - std::fabs(s)) * (f.level + 0.4f),
               2.4f * ctx.lineWeight);
    }
    const RGB spoke = colour(ctx, 0.15f);
    for (int i = 0; i < 64; ++i)
    {
        // With 64 spokes and a period of 16 the spectrum runs up and down twice around the circle,
        // over bands 0, 6, 12 up to 95.
        const float v = f.bandLevel[mirroredBand(i, 16)];
        const float r = rnd(); // drawn for every spoke, so the sequence never depends on level
        const float a = 0.5f * v + 0.15f;
        ray(g, cx, cy, kTwoPi * static_cast<float>(i) / 64.0f + ctx.angle(0.1), 0.6f * R, spoke, a,
            0.6f * R + 0.34f * R * v * (0.6f + 0.4f * r), spoke, a, ctx.lineWeight);
    }
    g.dot(cx, cy, 8.0f * f.kick + 2.0f, colour(ctx, 0.9f), 0.7f);
}

void V_Eclipse::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);
    const auto [cx, cy, m] = tileCentre(ctx);

    const float R = 0.26f * m;
    for (int i = 0; i < 96; ++i)
    {
        // Mirrored, so the two halves match.
        const float d = f.bandLevel[2 * std::min(i, 95 - i)];
        const float r = rnd();
        const RGB c = colour(ctx, 0.6f * d + 0.2f);
        // With band, level and the random factor all at 1 the tip reaches 1.95 R.
        const float tip =
            R + 0.95f * R * (0.75f * d + 0.25f) * (0.3f * r + 0.7f) * (0.6f * f.level + 0.4f);
        ray(g, cx, cy, kTwoPi * static_cast<float>(i) / 96.0f + ctx.angle(0.05), 0.9f * R, c, 0.55f,
            tip, c, 0.0f, 1.4f * ctx.lineWeight);
    }
    circle(g, cx, cy, 1.06f * R, 128, colour(ctx, 0.5f), 0.12f, 5.0f * ctx.lineWeight);
    // The moon covers the inner ends of the rays.
    setAdditive(g, false);
    // Drawn non-additively in the background colour so it covers the rays' inner ends and the
    // inside of the glow ring; the rim comes after, back in additive mode.
    g.disc(cx, cy, R, ctx.palette->bg, 1.0f, 128);
    setAdditive(g, true);
    circle(g, cx, cy, R, 128, colour(ctx, 0.9f), 0.9f, 1.5f * ctx.lineWeight);
}

void V_Ribbon::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);
    const auto [cx, cy, m] = tileCentre(ctx);

    const float input = std::min((0.5f * ctx.sensitivity + 0.5f) * 2.2f * f.monoMax, 1.0f);
    // Per frame, not per second: quick to rise, slow to fall.
    smoothPeak += (input > smoothPeak ? 0.5f : 0.15f) * (input - smoothPeak);
    heights.pushFront() = smoothPeak;

    // Turning slowly about the vertical axis, seen from a little above.
    Camera view;
    view.cx = cx;
    view.cy = cy;
    view.setYaw(ctx.angle(0.25));
    view.pitchCos = 0.9553365f;
    view.pitchSin = -0.2955202f;
    view.distance = 3.2f;
    // Its length turns across the tile: a portrait tile's width bounds it.
    view.focal = std::min(1.15f * m, 0.95f * ctx.w);

    constexpr int kLength = decltype(heights)::kCapacity;
    P2 edgeA[kLength], edgeB[kLength];
    const int n = heights.size();
    for (int i = 0; i < n; ++i)
    {
        // u runs from 1.3 at the newest sample to -1.3 at i = 95, so only a full history spans the
        // whole ribbon.
        const float u = 1.3f - 2.6f * static_cast<float>(i) / 95.0f;
        const float phi = 2.2f * u + ctx.angle(0.8);
        // With y down, a height above 0.4 lifts the centre line; at height 1 it sits at -0.54.
        const float centre = -0.9f * (heights[i] - 0.4f);
        const float sv = 0.26f * std::sin(phi), sq = 0.26f * std::cos(phi);
        edgeA[i] = view.project(sq, centre + sv, u);
        edgeB[i] = view.project(-sq, centre - sv, u);
    }
    const struct
    {
        const P2* points;
        bool reversed;
        float alpha;
    } edges[2] = { { edgeA, false, 0.75f }, { edgeB, true, 0.6f } };
    for (const auto& e : edges)
    {
        clearLine();
        for (int i = 0; i < n; ++i)
        {
            const float s = static_cast<float>(i) / 95.0f;
            add(e.points[i].x, e.points[i].y);
            addC(colour(ctx, e.reversed ? 1.0f - s : s), e.alpha * (1.0f - 0.5f * s));
        }
        stroke(g, 1.3f * ctx.lineWeight, false);
    }
    for (int i = 0; i < n; i += 3)
    {
        const RGB c = colour(ctx, static_cast<float>(i) / 95.0f);
        const float a = 0.4f * heights[i] + 0.15f;
        segment(g, edgeA[i].x, edgeA[i].y, c, a, edgeB[i].x, edgeB[i].y, c, a,
                0.9f * ctx.lineWeight);
    }
}

} // namespace lirn
