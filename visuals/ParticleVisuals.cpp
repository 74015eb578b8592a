// Particle visuals: many small elements born from the features and the visual's own generator.
#include "ParticleVisuals.h"

#include "Features.h"
#include "Rays.h"
#include "TileCentre.h"

#include <algorithm>
#include <cmath>

namespace lirn
{

void V_Burst::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);
    const auto [cx, cy, m] = tileCentre(ctx);
    const float lw = ctx.lineWeight;

    // The core's radius runs from 0.15 of the shorter side at silent bass to 0.2025 at full bass.
    const float core = 0.15f * m * (1.0f + 0.35f * f.bass);
    circle(g, cx, cy, core, 96, colour(ctx, 0.5f), 0.22f, lw);
    for (int i = 0; i < 128; ++i)
    {
        // 128 rays with a period of 32: the spectrum climbs and falls twice around the circle, so
        // ray 127 sits beside ray 0 on the same band.
        const int b = mirroredBand(i, 32);
        const float L = f.bandLevel[b];
        const float angle = kTwoPi * static_cast<float>(i) / 128.0f + ctx.angle(0.12);
        // The power 1.25 holds quiet bands back: a level of 0.5 reaches only 0.42 of the full
        // length.
        const float tip = core + 0.31f * m * std::pow(L, 1.25f);
        const RGB c = colour(ctx, static_cast<float>(b) / 95.0f);
        const float a = 0.55f * L + 0.35f;
        ray(g, cx, cy, angle, core, c, a, tip, c, a, 1.3f * lw);
        // The tip's dot starts faint, alpha 0.08 at L = 0.55, and reaches 0.8 at L = 1, so it
        // never pops in.
        if (L > 0.55f)
            g.dot(cx + tip * std::cos(angle), cy + tip * std::sin(angle), 2.5f * L + 1.5f, c,
                  1.6f * (L - 0.5f));
    }
}

void V_Rain::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);

    // Once the pool is full, the remaining columns spawn nothing this frame.
    for (int i = 0; i < 64 && ! drops.full(); ++i)
    {
        // i + i / 2 spreads 64 columns over bands 0 to 94: i = 63 reads band 94.
        const float a = f.bandRaw[i + i / 2];
        // The threshold 0.5 * a * a is 0.5 at a = 1 and 0.125 at a = 0.5, so quiet bands seldom
        // spawn.
        if (0.5f * a * a > rnd())
        {
            Drop d;
            d.x = ctx.x + ctx.w * (static_cast<float>(i) + rnd()) / 64.0f;
            d.y = ctx.y - 10.0f;
            // Speed in tile heights a second, from 0.45 h for a quiet band to 1.85 h for a full
            // one.
            d.speed = (1.4f * a + 0.45f) * ctx.h;
            d.length = (40.0f * a + 6.0f) * ctx.ui;
            d.alpha = 0.7f * a + 0.3f;
            d.hue = static_cast<float>(i) / 63.0f;
            drops.spawn(d);
        }
    }
    const float bottom = ctx.y + ctx.h;
    for (Drop& d : drops)
        d.y += d.speed * ctx.dt;
    // A drop goes only once its tail has passed the tile's bottom edge.
    drops.removeIf([bottom](const Drop& d) { return d.y - d.length > bottom; });
    for (const Drop& d : drops)
    {
        const RGB c = colour(ctx, d.hue);
        // Wide enough to read as rain at film sizes, not as hairlines.
        segment(g, d.x, d.y - d.length, c, 0.0f, d.x, d.y, c, 0.9f * d.alpha,
                std::max(1.1f * ctx.lineWeight, 0.9f * ctx.ui));
    }
}

void V_Comet::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);

    // The path's frequencies are tenths: it repeats after ten turns of the phase.
    phase = advancePhase(phase, (2.2f * f.level + 0.9f) * ctx.dt, 10.0f * kTwoPi);
    const float a = phase;
    P2& head = path.pushBack();
    head.x =
        ctx.x + ctx.w * (0.5f + 0.34f * std::sin(1.3f * a + 0.4f) + 0.09f * std::sin(3.7f * a));
    head.y = ctx.y + ctx.h * (0.5f + 0.3f * std::sin(0.9f * a) * std::cos(0.5f * a) +
                              0.08f * std::cos(2.9f * a));

    const int n = path.size();
    // With one point the divisor is 1, so t = 0 and nothing divides by zero.
    const float last = n < 3 ? 1.0f : static_cast<float>(n - 1);
    clearLine();
    for (int i = 0; i < n; ++i)
    {
        const float t = static_cast<float>(i) / last;
        add(path[i].x, path[i].y);
        // The oldest point is fully transparent and the newest reaches alpha 0.9.
        addC(colour(ctx, t), 0.9f * std::pow(t, 1.3f));
    }
    stroke(g, (2.5f * f.level + 1.2f) * ctx.lineWeight, false);
    const P2 now = path.back();
    g.dot(now.x, now.y, 6.0f * f.level + 2.5f, colour(ctx, 1.0f), 0.9f);

    // Sparks fire only on the frame the hit crosses 0.9 from below, at the head just pushed; the
    // loop stops as soon as the pool is full.
    if (f.hit > 0.9f && prevHit < 0.9f)
        for (int k = 0; k < kSparksPerHit && ! sparks.full(); ++k)
        {
            const float angle = rnd() * 6.283f;
            const float speed = (20.0f + 90.0f * rnd()) * ctx.ui;
            sparks.spawn({ now.x, now.y, speed * std::cos(angle), speed * std::sin(angle), 1.0f });
        }
    prevHit = f.hit;

    const RGB c = colour(ctx, 0.8f);
    for (Spark& s : sparks)
    {
        s.x += s.vx * ctx.dt;
        s.y += s.vy * ctx.dt;
        // Life falls from 1 to 0 in about 0.71 s; a spark is drawn at zero alpha on its last frame
        // and dropped after.
        s.life -= 1.4f * ctx.dt;
        g.dot(s.x, s.y, 1.2f, c, 0.8f * std::max(s.life, 0.0f));
    }
    sparks.removeIf([](const Spark& s) { return s.life <= 0.0f; });
}

void V_Constellation::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    // The loop reads v[k - 1] and v[k + 1], so bands 0 and 95 serve only as neighbours and never
    // become stars.
    const float* v = ctx.features->bandSlow;
    setAdditive(g, true);
    const float m = std::min(ctx.w, ctx.h), margin = 0.08f * m;

    struct Star
    {
        float x, y, v;
    };
    std::array<Star, 94> stars;
    int count = 0;
    for (int k = 1; k <= 94; ++k)
    {
        float& sy = starY[static_cast<size_t>(k - 1)];
        // Silence puts a star 92 % of the way down the space between the margins; a full band puts
        // it at the top margin.
        const float target = ctx.y + margin + (ctx.h - 2.0f * margin) * (1.0f - v[k]) * 0.92f;
        // The first frame snaps each star to its place instead of easing in from zero.
        if (! primed)
            sy = target;
        else
            smoothToward(sy, target, 6.0f, ctx.dt);
        // A local peak above 0.12; with >= both bands of a flat top become stars.
        if (v[k] > 0.12f && v[k] >= v[k - 1] && v[k] >= v[k + 1])
            stars[static_cast<size_t>(count++)] = {
                ctx.x + margin + static_cast<float>(k) * (ctx.w - 2.0f * margin) / 95.0f, sy, v[k]
            };
    }
    primed = true;

    const float reach = 0.3f * m;
    const RGB linkColour = colour(ctx, 0.5f);
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
        {
            const Star &a = stars[static_cast<size_t>(i)], &b = stars[static_cast<size_t>(j)];
            const float d = std::hypot(b.x - a.x, b.y - a.y);
            if (d >= reach)
                continue;
            // Two full stars at no distance join at alpha 0.8, fading linearly to 0 at the reach.
            const float alpha = 2.0f * (1.0f - d / reach) * 0.4f * std::min(a.v, b.v);
            segment(g, a.x, a.y, linkColour, alpha, b.x, b.y, linkColour, alpha,
                    0.9f * ctx.lineWeight);
        }
    for (int i = 0; i < count; ++i)
    {
        const Star& s = stars[static_cast<size_t>(i)];
        g.dot(s.x, s.y, 3.5f * s.v + 1.0f, colour(ctx, s.v), 0.6f * s.v + 0.4f);
    }
}

void V_Nebula::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);

    // Seeds every dot once in the unit square, cycling through the bands so each band gets an
    // equal share.
    if (! primed)
    {
        for (int k = 0; k < kDots; ++k)
        {
            Pt& d = dots[static_cast<size_t>(k)];
            d.u = rnd();
            d.v = rnd();
            d.band = k % Features::kBands;
        }
        primed = true;
    }
    // Equal speed in pixels both ways.
    const float aspect = ctx.w / std::max(ctx.h, 1.0f);
    const float t15 = ctx.angle(0.15), t2 = ctx.angle(0.2);
    auto wrap = [](float& q)
    {
        if (q < 0.0f)
            q += 1.0f;
        else if (q > 1.0f)
            q -= 1.0f;
    };
    for (Pt& d : dots)
    {
        const float a = f.bandLevel[d.band];
        // One period across the tile each way, so the field is the same on both sides of the
        // wrap; each way's speed depends only on the other coordinate, so the flow neither
        // gathers dots nor thins them anywhere and they stay evenly spread.
        const float phase = 0.03f * static_cast<float>(d.band);
        const float s = (0.14f * a + 0.015f) * ctx.dt;
        d.u += s * std::sin(kTwoPi * d.v - t15 + phase);
        // This reads the u just updated above.
        d.v += s * std::cos(kTwoPi * d.u + t2 + phase) * aspect;
        wrap(d.u);
        wrap(d.v);
        // Size and brightness follow the slow band: with the fast one every dot pulsed with
        // each hit, and the whole field shimmered from frame to frame.
        const float glow = f.bandSlow[d.band];
        g.dot(ctx.x + d.u * ctx.w, ctx.y + d.v * ctx.h, 2.6f * glow + 1.1f,
              colour(ctx, static_cast<float>(d.band) / 95.0f), 0.7f * glow + 0.22f);
    }
}

void V_Static::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);

    // Cells of 16 ui, held between 12 and 64 columns and between 6 and 40 rows, so rows - 1 and
    // cols - 1 never reach zero.
    const int cols = std::clamp(static_cast<int>(ctx.w / (16.0f * ctx.ui)), 12, 64);
    const int rows = std::clamp(static_cast<int>(ctx.h / (16.0f * ctx.ui)), 6, 40);
    const float cw = ctx.w / static_cast<float>(cols), ch = ctx.h / static_cast<float>(rows);
    // Two ui tall, so the grid of dashes reads as a texture rather than as faint hairlines.
    const float dash = 2.0f * ctx.ui;
    for (int r = 0; r < rows; ++r)
    {
        const RGB c = colour(ctx, static_cast<float>(r) / static_cast<float>(rows - 1));
        const float cy = ctx.y + (static_cast<float>(r) + 0.5f) * ch;
        for (int k = 0; k < cols; ++k)
        {
            // Column 0 reads band 0 and the last column band 95; the power 0.6 lifts quiet bands,
            // 0.25 becoming 0.44.
            const float a = std::pow(f.bandLevel[95 * k / (cols - 1)], 0.6f);
            const float r1 = rnd(), r2 = rnd();
            // Two fresh random draws per dash every frame make the flicker; the width runs from
            // 0.12 to 0.92 of a cell, centred in it.
            const float s = (0.8f * a * r1 + 0.12f) * cw;
            g.rect(ctx.x + (static_cast<float>(k) + 0.5f) * cw - 0.5f * s, cy - 0.5f * dash, s,
                   dash, c, 0.85f * (0.9f * a + 0.1f) * (0.65f * r2 + 0.35f));
        }
    }
}

void V_Orbit::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);
    const auto [cx, cy, m] = tileCentre(ctx);

    // Every trail starts piled at the centre, so the first 24 frames draw trails reaching back to
    // it.
    if (! primed)
    {
        for (float& a : angle)
            a = kTwoPi * rnd();
        for (auto& t : trail)
            t.fill({ cx, cy });
        primed = true;
    }
    // head advances before the write, so it holds the newest point and head + 1 the oldest.
    head = (head + 1) % kTrail;
    for (int i = 0; i < kBodies; ++i)
    {
        const auto bi = static_cast<size_t>(i);
        const float L = f.bandLevel[i];
        // Neighbouring bands turn opposite ways.
        const float direction = i % 2 == 1 ? 1.0f : -0.8f;
        angle[bi] = advancePhase(angle[bi], (2.6f * L + 0.25f) * ctx.dt * direction);
        // Radius grows with the band, from 0.06 of the shorter side for band 0 to 0.5 for band 95.
        const float r = (0.06f + 0.44f * static_cast<float>(i) / 95.0f) * m;
        const P2 now { cx + r * std::cos(angle[bi]), cy + r * std::sin(angle[bi]) };
        trail[bi][static_cast<size_t>(head)] = now;

        const RGB c = colour(ctx, static_cast<float>(i) / 95.0f);
        clearLine();
        for (int j = 0; j < kTrail; ++j)
        {
            const P2 q = trail[bi][static_cast<size_t>((head + 1 + j) % kTrail)];
            add(q.x, q.y);
            // Alpha climbs from 0 at the oldest point to 0.7 L + 0.3 at the newest.
            addC(c, static_cast<float>(j) / (kTrail - 1) * (0.7f * L + 0.3f));
        }
        stroke(g, 1.3f * ctx.lineWeight, false);
        g.dot(now.x, now.y, 3.5f * L + 1.5f, c, 0.5f * L + 0.5f);
    }
}

} // namespace lirn
