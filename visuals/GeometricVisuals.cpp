// Geometric patterns: regular figures that the sound deforms.
#include "GeometricVisuals.h"

#include "BandSampling.h"
#include "Features.h"
#include "Rays.h"
#include "TileCentre.h"

#include <algorithm>
#include <cmath>

namespace lirn
{

// Rings spawn at a rate that rises with energy. They fall from z 1 toward the viewer and are drawn
// growing outward from the tile centre, fading in at birth and out as they near the edge.
void V_Tunnel::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);
    const auto [cx, cy, m] = tileCentre(ctx);

    // The accumulator keeps fractional rings between frames. At zero energy it gains 2.2 a second,
    // so a 0.5 s frame adds 1.1, spawns one ring and keeps 0.1. A long frame can spawn several
    // rings in the loop.
    spawn += (5.0f * f.energy + 2.2f) * ctx.dt;
    while (spawn >= 1.0f)
    {
        spawn -= 1.0f;
        Ring r;
        r.z = 1.0f;
        r.twist = ctx.angle(0.4);
        for (int i = 0; i < kPoints; ++i)
        {
            // Mirrored so the ring is symmetric.
            const float s = static_cast<float>(i < 24 ? i : 47 - i) / 23.0f;
            const float* b = f.bandLevel;
            // The weights 0.5, 0.25 and 0.25 sum to 1, so each radius is the band level at s
            // lightly smoothed with its neighbours 0.04 either side.
            r.shape[static_cast<size_t>(i)] =
                1.0f + 0.45f * (0.5f * bandAt(b, s) + 0.25f * bandAt(b, s - 0.04f) +
                                0.25f * bandAt(b, s + 0.04f));
        }
        rings.spawn(r);
    }
    for (Ring& r : rings)
        r.z -= 0.42f * ctx.dt;
    // Rings are removed after moving, so none drawn this frame has z below 0.02.
    rings.removeIf([](const Ring& r) { return r.z < 0.02f; });

    for (const Ring& r : rings)
    {
        // near runs from 0 at spawn to about 0.98 just before removal.
        const float near = 1.0f - r.z;
        // In shares of the tile's width and height, so a ring flies out to the edges of a tall
        // or a wide tile alike instead of stopping at its shorter side.
        const float scale = std::pow(near, 2.1f) * 0.62f + 2.0f / m;
        // A ring fades out as its widest point nears the tile's edge.
        const float widest = scale * *std::max_element(r.shape.begin(), r.shape.end());
        // The fade-out starts when the widest radius reaches 0.37 and is complete at 0.47. For
        // example, a widest radius of 0.42 gives half strength.
        const float leaving = std::clamp((0.47f - widest) / 0.1f, 0.0f, 1.0f);
        if (leaving <= 0.0f)
            continue;
        // The shared point buffer is emptied so each ring is stroked as its own closed loop.
        clearLine();
        for (int l = 0; l < kPoints; ++l)
        {
            // The ring turns by 0.8 radians over its flight, on top of its twist at spawn.
            const float a = kTwoPi * static_cast<float>(l) / kPoints + r.twist + 0.8f * near;
            const float radius = r.shape[static_cast<size_t>(l)] * scale;
            // The radius is scaled by width and height separately, so a ring becomes an ellipse
            // matching the tile's shape.
            add(cx + radius * ctx.w * std::cos(a), cy + radius * ctx.h * std::sin(a));
        }
        // Rings fade in as they arrive at the front.
        strokeOne(g, colour(ctx, near),
                  (0.7f * near + 0.25f) * std::min(10.0f * r.z, 1.0f) * leaving,
                  (1.0f + 1.5f * near) * ctx.lineWeight, true);
    }
}

// Every other band, bandLevel[0] to bandLevel[94], drives one bar pair. Each bar is mirrored left
// and right of the centre and above and below the middle line.
void V_Mirror::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);
    const float cx = ctx.x + 0.5f * ctx.w, cy = ctx.y + 0.5f * ctx.h;

    // The width holds 96 pitches: 48 to each side of centre. Each bar is 0.6 pitch wide and
    // centred at (i + 0.5) pitches out.
    const float pitch = ctx.w / 96.0f;
    for (int i = 0; i < 48; ++i)
    {
        const float H = 0.46f * ctx.h * f.bandLevel[2 * i];
        const RGB c = colour(ctx, static_cast<float>(i) / 47.0f);
        for (float side : { -1.0f, 1.0f })
        {
            const float left = cx + side * (static_cast<float>(i) + 0.5f) * pitch - 0.3f * pitch;
            g.rectGrad(left, cy - H, 0.6f * pitch, H, c, 0.85f, c, 0.15f, true);
            // The lower half takes the upper half's two alphas in reverse order, so the pair
            // mirrors about cy.
            g.rectGrad(left, cy, 0.6f * pitch, H, c, 0.15f, c, 0.85f, true);
        }
    }
    const RGB c = colour(ctx, 0.5f);
    segment(g, ctx.x, cy, c, 0.18f, ctx.x + ctx.w, cy, c, 0.18f, ctx.lineWeight);
}

// Two sets of concentric circles, offset left and right by an amount the low band widens,
// interfere as a moiré.
void V_Moire::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);
    const auto [cx, cy, m] = tileCentre(ctx);
    const float spacing = 0.028f * m * (1.0f + 0.2f * std::sin(ctx.angle(0.5)) + 0.3f * f.high);
    // A tile with m of zero gives zero spacing, and the fmod below would then be undefined.
    if (spacing <= 0.0f)
        return; // an empty tile
    // The rings expand at 12 pixels per second of clock time.
    const auto phase = static_cast<float>(std::fmod(12.0 * ctx.time, spacing));
    // The two centres sit further apart as low rises. With low at 0, each is 0.045 of the width
    // from centre.
    const float offset = 0.09f * ctx.w * (f.low + 0.5f);
    const ChannelColours lr = channelColours(*ctx.palette);
    const struct
    {
        float x, y;
        RGB c;
    } centres[2] = { { cx - offset, cy + 0.04f * ctx.h * std::sin(ctx.angle(0.3)), lr.left },
                     { cx + offset, cy + 0.04f * ctx.h * std::sin(ctx.angle(0.3) + 3.0f),
                       lr.right } };
    // The phase stays in [0, spacing), so at the wrap ring k takes over the radius of ring k+1 and
    // the expansion looks continuous. Radii under one pixel are skipped.
    for (const auto& c : centres)
        for (int k = 0; k < 26; ++k)
        {
            const float r = static_cast<float>(k) * spacing + phase;
            if (r >= 1.0f)
                circle(g, c.x, c.y, r, 72, c.c, 0.22f, 0.9f * ctx.lineWeight);
        }
}

void V_Lattice::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);
    const auto [cx, cy, m] = tileCentre(ctx);
    const float t5 = ctx.angle(5.0), t1 = ctx.angle(1.0), t13 = ctx.angle(1.3);

    // The lower bounds of 8 columns and 6 rows keep cols - 1 and rows - 1 above zero for the
    // divisions below. The upper bounds match the fixed grid array.
    const int cols = std::clamp(static_cast<int>(ctx.w / (26.0f * ctx.ui)), 8, kMaxCols);
    const int rows = std::clamp(static_cast<int>(ctx.h / (26.0f * ctx.ui)), 6, kMaxRows);
    struct Point
    {
        float x, y;
        RGB c;
        float a;
    };
    Point grid[kMaxRows][kMaxCols];
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
        {
            const float X = ctx.x + ctx.w * static_cast<float>(j) / static_cast<float>(cols - 1);
            const float Y = ctx.y + ctx.h * static_cast<float>(i) / static_cast<float>(rows - 1);
            const float ox = X - cx, oy = Y - cy;
            // The small addend keeps D nonzero for a point at the exact centre, so ox / D stays
            // finite there.
            const float c = std::sqrt(ox * ox + oy * oy) / (0.5f * m) + 0.0001f;
            const float D = 0.5f * m * c;
            // E is a displacement in pixels: a ripple from the centre that the bass drives and
            // distance damps, plus a crossing wave the mid band drives.
            const float E =
                std::exp(-0.7f * c) * std::sin(7.5f * c - t5) * f.bass * 0.06f * m +
                std::cos(0.02f * Y - t1) * std::sin(0.02f * X + t13) * f.mid * 0.02f * m;
            // Brightness follows the displacement: F reaches 1 when |E| is 0.03 m.
            const float F = std::min(std::fabs(E) / (0.03f * m), 1.0f);
            // The point moves along its radius.
            grid[i][j] = { X + ox / D * E, Y + oy / D * E, colour(ctx, F), 0.6f * F + 0.18f };
        }
    auto point = [this](const Point& q)
    {
        add(q.x, q.y);
        addC(q.c, q.a);
    };
    const float width = 0.9f * ctx.lineWeight;
    // Each row is stroked as one polyline, then each column, so every grid point joins both.
    for (int i = 0; i < rows; ++i)
    {
        clearLine();
        for (int j = 0; j < cols; ++j)
            point(grid[i][j]);
        stroke(g, width, false);
    }
    for (int j = 0; j < cols; ++j)
    {
        clearLine();
        for (int i = 0; i < rows; ++i)
            point(grid[i][j]);
        stroke(g, width, false);
    }
}

void V_Weave::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);
    const float cy = ctx.y + 0.5f * ctx.h;

    const float swing = (0.65f * f.level + 0.35f) * 0.16f * ctx.h;
    for (int i = 0; i < 4; ++i)
    {
        // Even threads trace the left channel and odd threads the right. Each is a quarter turn
        // apart in phase.
        const float* wave = i % 2 == 0 ? f.waveL : f.waveR;
        clearLine();
        for (int j = 0; j < 200; ++j)
        {
            const float o = static_cast<float>(j) / 199.0f;
            // Sample indices 848 + 6j run from 848 to 2042 over the 200 points.
            add(ctx.x + o * ctx.w, cy +
                                       swing * std::sin(1.5708f * static_cast<float>(i) +
                                                        kTwoPi * 2.2f * o + ctx.angle(2.5)) +
                                       0.12f * ctx.h * wave[848 + 6 * j]);
        }
        // The four threads take colours at 0, 1/3, 2/3 and 1.
        strokeOne(g, colour(ctx, static_cast<float>(i) / 3.0f), 0.6f, 1.3f * ctx.lineWeight, false);
    }
}

void V_Prism::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);
    const TileCentre centre = tileCentre(ctx);

    const float values[3] = { f.low, f.mid, f.high };
    const float rates[3] = { 0.3f, -0.22f, 0.17f };
    auto triangle = [&](float size, float angle, RGB c, float alpha, float width)
    {
        clearLine();
        for (int v = 0; v < 3; ++v)
        {
            // 2.0944 is a third of a turn, so the three vertices form an equilateral triangle.
            const float a = angle + 2.0944f * static_cast<float>(v);
            add(centre.cx + size * std::cos(a), centre.cy + size * std::sin(a));
        }
        strokeOne(g, c, alpha, width, true);
    };
    for (int k = 0; k < 3; ++k)
    {
        // A band value of 0 gives 0.14 m and a value of 1 gives 0.42 m. kick scales this by 1 +
        // 0.1 kick.
        const float S = (1.0f + 0.1f * f.kick) * (0.14f + 0.28f * values[k]) * centre.m;
        // The rates differ, one with opposite sign, so the triangles drift against each other. The
        // 0.7 k offsets separate them at the start.
        const float a = ctx.angle(rates[k]) + 0.7f * static_cast<float>(k);
        const RGB c = colour(ctx, 0.5f * static_cast<float>(k));
        triangle(S, a, c, 0.75f, 1.8f * ctx.lineWeight);
        // The inner one points the other way.
        triangle(0.5f * S, a + 1.0472f, c, 0.35f, ctx.lineWeight);
    }
}

} // namespace lirn
