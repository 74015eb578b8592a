// Curves that follow the spectrum or the level: coil, spiral, rose, loom and pendulum.
#include "BandSampling.h"
#include "Features.h"
#include "Rays.h"
#include "TileCentre.h"
#include "TraceVisuals.h"

#include <algorithm>
#include <cmath>

namespace lirn
{
namespace
{
constexpr float kPi = 3.14159265f;
}

void V_Helix::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const float* bands = ctx.features->bandLevel;
    setAdditive(g, true);

    // m is the tile's measure that scales every figure.
    const auto [cx, cy, m] = tileCentre(ctx);
    const float c = 0.06f * m;
    // Spreads the 160 points evenly from 0 to 1 down the tile.
    auto along = [](int j) { return static_cast<float>(j) / 159.0f; };
    const float spin = ctx.angle(1.5);
    // Each point turns 0.1 radian further than the one before, plus a spin that grows with time.
    auto turn = [spin](int j) { return 0.1f * static_cast<float>(j) + spin; };
    // A band at 0 gives a half width of 0.1 of the tile, and one at 1 gives 0.28.
    auto halfWidth = [&](float s) { return (0.9f * bandAt(bands, s) + 0.5f) * 0.2f * ctx.w; };
    auto yAt = [&](float s) { return ctx.y + c + s * (ctx.h - 2.0f * c); };

    // The two strands mirror each other horizontally.
    for (float d : { 1.0f, -1.0f })
    {
        clearLine();
        for (int j = 0; j < 160; ++j)
        {
            const float s = along(j), a = turn(j);
            add(cx + d * halfWidth(s) * std::cos(a), yAt(s));
            // Brighter where the strand passes in front.
            addC(colour(ctx, s), 0.2f + 0.7f * (0.5f + 0.5f * d * std::sin(a)));
        }
        stroke(g, 1.4f * ctx.lineWeight, false);
    }
    // A rung at every 8th point gives 20 rungs; q is signed, so a rung shrinks to nothing where
    // the strands cross.
    for (int j = 0; j < 160; j += 8)
    {
        const float s = along(j), q = std::cos(turn(j)) * halfWidth(s);
        const RGB tint = colour(ctx, s);
        const float a = 0.5f * bandAt(bands, s) + 0.12f;
        segment(g, cx + q, yAt(s), tint, a, cx - q, yAt(s), tint, a, ctx.lineWeight);
    }
}

float spiralRadius(float r)
{
    // Past the knee the swell eases toward the tile's edge: a loud outer arm bulges without
    // being cut at the sides of a tall tile.
    constexpr float kKnee = 0.4f, kRoom = 0.09f;
    // For example, r = 0.5 becomes 0.4 + 0.09 × tanh(1.11), which is about 0.472; no radius passes
    // 0.49.
    return r <= kKnee ? r : kKnee + kRoom * std::tanh((r - kKnee) / kRoom);
}

void V_Spiral::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    setAdditive(g, true);
    const auto [cx, cy, m] = tileCentre(ctx);
    clearLine();
    for (int i = 0; i < 720; ++i)
    {
        const float s = static_cast<float>(i) / 719.0f;
        const float b = bandAt(ctx.features->bandLevel, s);
        // The arm makes five and a half turns from the centre outwards.
        const float a = kTwoPi * 5.5f * s + ctx.angle(0.35);
        // The base radius runs from 0.03 to 0.46 of m, and a loud band swells it by up to 32%.
        const float r = spiralRadius((0.03f + 0.43f * s) * (1.0f + 0.32f * b)) * m;
        add(cx + r * std::cos(a), cy + r * std::sin(a));
        addC(colour(ctx, s), 0.7f * b + 0.2f);
    }
    stroke(g, 1.3f * ctx.lineWeight, false);
}

void V_Rose::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);

    float petal[5];
    for (int k = 0; k < 5; ++k)
        petal[k] = bandMean(f.bandLevel, 96 * k / 5, 96 * (k + 1) / 5);

    const auto [cx, cy, m] = tileCentre(ctx);
    const struct
    {
        float scale, phase, alpha, width;
    } roses[2] = { { 1.0f, 0.0f, 0.6f, 1.5f }, { 0.55f, 0.628318f, 0.35f, 1.0f } };
    for (const auto& rose : roses)
    {
        clearLine();
        for (int i = 0; i < 500; ++i)
        {
            const float th = kTwoPi * static_cast<float>(i) / 500.0f;
            const float e = 5.0f * (th + rose.phase);
            // The shift of about π/2 makes each lobe of |cos(e)|, between two zeros, map to one
            // petal index. e is never negative, so the index stays from 0 to 4.
            const int k = static_cast<int>(std::floor((e + 1.5708f) / 3.14159f)) % 5;
            // The 500 points read waveMono from 1548 to 2047, so the petal edges wobble with the
            // waveform.
            const float r = (1.0f + 0.1f * f.waveMono[1548 + i]) * (0.45f + 0.75f * petal[k]) *
                            0.42f * m * rose.scale * std::fabs(std::cos(e));
            const float a = th + ctx.angle(0.25);
            add(cx + r * std::cos(a), cy + r * std::sin(a));
            addC(colour(ctx, static_cast<float>(k) / 4.0f), rose.alpha);
        }
        stroke(g, rose.width * ctx.lineWeight, true);
    }
}

void V_Loom::moveStrings(const float* force, float dt)
{
    // At 60 frames per second this is one step, as it always was.
    const int steps = std::max(1, static_cast<int>(std::ceil(dt / kLongestStep - 1e-3f)));
    const float h = dt / static_cast<float>(steps);
    for (int n = 0; n < steps; ++n)
        for (int i = 0; i < kStrings; ++i)
        {
            // A damped spring: velocity is updated first, and the displacement then uses the new
            // velocity.
            vel[i] += (-40.0f * disp[i] - 4.5f * vel[i] + force[i]) * h;
            disp[i] += vel[i] * h;
        }
}

void V_Loom::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);

    float drive[kStrings], force[kStrings];
    const float m = tileCentre(ctx).m;
    for (int i = 0; i < kStrings; ++i)
    {
        // String 0 reads band 0 and string 63 reads band 95.
        drive[i] = f.bandLevel[95 * i / 63];
        // Neighbours pull opposite ways.
        force[i] = (i % 2 == 1 ? 1.0f : -1.0f) * (drive[i] - 0.25f) * 2.4f * m;
    }
    moveStrings(force, ctx.dt);

    constexpr int kPoints = 24;
    clearLine();
    for (int i = 0; i < kStrings; ++i)
    {
        const RGB c = colour(ctx, static_cast<float>(i) / 63.0f);
        for (int j = 0; j < kPoints; ++j)
        {
            const float o = static_cast<float>(j) / 23.0f;
            // sin(πo) is 0 at both ends, so each string is pinned there and bows most at
            // mid-height.
            add(ctx.x + (static_cast<float>(i) + 0.5f) * ctx.w / 64.0f +
                    std::sin(kPi * o) * disp[i],
                ctx.y + o * ctx.h);
            addC(c, 0.55f * drive[i] + 0.3f);
        }
    }
    // In a narrow tile the strings lie a few pixels apart and swing onto each other.
    thinCrowded(ink, ctx, kStrings, ctx.lineWeight, false);
    // Each string is stroked separately, so no line joins the bottom of one string to the top of
    // the next.
    for (int i = 0; i < kStrings; ++i)
        strokePart(g, i * kPoints, kPoints, ctx.lineWeight, false);
    // A bar sweeps down the tile over each beat and fades as it goes.
    g.rect(ctx.x, ctx.y + ctx.h * f.beatPhase, ctx.w, ctx.ui, colour(ctx, 0.5f),
           0.1f + 0.4f * (1.0f - f.beatPhase));
}

void V_Harmonograph::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);

    ph[0] = advancePhase(ph[0], 0.13f * ctx.dt);
    // ph[1] also jumps a little on each hit.
    ph[1] = advancePhase(ph[1], 0.09f * ctx.dt + 0.01f * f.hit);
    ph[2] = advancePhase(ph[2], 0.11f * ctx.dt);
    ph[3] = advancePhase(ph[3], 0.07f * ctx.dt);

    const auto [cx, cy, m] = tileCentre(ctx);
    // Halved because each axis sums two sines.
    const float E = (0.45f * f.level + 0.55f) * 0.42f * m * 0.5f;
    const float fx0 = 2.0f + 0.3f * std::sin(ctx.angle(0.07));
    const float fx1 = 3.0f + 0.2f * std::sin(ctx.angle(0.05) + 1.0f);
    const float fy0 = 3.01f + 1.2f * f.centroid;
    const float fy1 = 2.0f + 0.25f * std::sin(ctx.angle(0.09));
    clearLine();
    for (int i = 0; i < 2400; ++i)
    {
        // t runs from 0 to 40, where the slowest decay, exp(-0.025 × 40), is about 0.37.
        const float t = static_cast<float>(i) / 60.0f;
        add(cx + E * (std::exp(-0.025f * t) * std::sin(fx0 * t + ph[0]) +
                      std::exp(-0.0325f * t) * std::sin(fx1 * t + ph[1])),
            cy + 0.85f * E *
                     (std::exp(-0.025f * t) * std::sin(fy0 * t + ph[2]) +
                      std::exp(-0.0275f * t) * std::sin(fy1 * t + ph[3])));
        const float u = static_cast<float>(i) / 2400.0f;
        // The alpha fades along the trace from 0.57 to 0.12.
        addC(colour(ctx, u), 0.12f + 0.45f * (1.0f - u));
    }
    stroke(g, ctx.lineWeight, false);
}

} // namespace lirn
