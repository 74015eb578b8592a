// Spectrum landscapes that keep a history of rows: seabed, skyline, mesa and topo.
#include "BandSampling.h"
#include "Features.h"
#include "LandscapeVisuals.h"
#include "Projection.h"
#include "Rays.h"
#include "TileCentre.h"

#include <algorithm>
#include <cmath>

namespace lirn
{
namespace
{
constexpr float kPi = 3.14159265f;
// Topo's cells narrower than this crowd its five levels' lines.
constexpr float kOpenCellPx = 6.0f;
// Topo's map spans these heights, a little beyond its lowest and highest level; a map whose
// values span less than kFlatMap is left as it is.
constexpr float kLowestLevel = 0.1f, kHighestLevel = 0.86f, kFlatMap = 0.05f;

float fraction(int i, int n)
{
    return static_cast<float>(i) / static_cast<float>(n);
}
} // namespace

void V_Floor::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);

    if (frames++ % 2 == 0)
    {
        auto& row = rows.pushFront();
        for (int i = 0; i < 128; ++i)
        {
            float sum = 0.0f;
            for (int k = 0; k < 16; ++k)
                sum += f.waveMono[16 * i + k];
            row[static_cast<size_t>(i)] = sum / 16.0f;
        }
        for (int pass = 0; pass < 2; ++pass)
        {
            const auto previous = row;
            for (size_t i = 1; i < 127; ++i)
                row[i] = 0.25f * previous[i - 1] + 0.5f * previous[i] + 0.25f * previous[i + 1];
        }
    }

    const float cx = tileCentre(ctx).cx;
    for (int k = rows.size(); k >= 1; --k)
    {
        const auto& row = rows[k - 1];
        const float d = 1.0f - fraction(k - 1, 15);
        const float dp = std::pow(d, 1.35f);
        const float yb = ctx.y + (0.56f * dp + 0.22f) * ctx.h;
        // About one row spacing at the front, so neighbouring rows rarely cross.
        const float A = (0.3f * f.level + 0.7f) * (0.75f * d + 0.25f) * (-0.065f * ctx.h);
        const float hw = (0.54f * d + 0.4f) * ctx.w / 2.0f;
        clearLine();
        for (int l = 0; l < 128; ++l)
            add(cx - hw + static_cast<float>(l) * 2.0f * hw / 127.0f,
                yb + A * std::tanh(3.0f * row[static_cast<size_t>(l)]));
        strokeOne(g, colour(ctx, std::clamp(0.8f * d + 0.15f, 0.0f, 1.0f)), 0.7f * d + 0.16f,
                  (0.9f * d + 0.9f) * ctx.lineWeight, false);
    }
}

void V_Ridges::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const float* bands = ctx.features->bandLevel;
    setAdditive(g, true);

    if (frames++ % 2 == 0)
    {
        auto& row = rows.pushBack();
        for (int i = 0; i < 56; ++i)
        {
            const float s = fraction(i, 55);
            row[static_cast<size_t>(i)] = 0.25f * bandAt(bands, s + 0.02f) +
                                          0.5f * bandAt(bands, s) +
                                          0.25f * bandAt(bands, s - 0.02f);
        }
    }

    const float gm = 0.08f * tileCentre(ctx).m;
    const float inner = ctx.h - 2.0f * gm;
    // The back row's baseline sits a full ridge height below the top.
    const float step = 0.55f * inner / 25.0f, a = -0.42f * inner;
    constexpr int kPoints = 56;
    const int N = rows.size();
    const float span = N < 3 ? 1.0f : static_cast<float>(N - 1);
    auto baseline = [&](int n)
    { return ctx.y + gm + 0.43f * inner + static_cast<float>(n - N + 26) * step; };
    clearLine();
    for (int n = 0; n < N; ++n)
    {
        const auto& row = rows[n];
        const float e = static_cast<float>(n) / span;
        // Flat rows of a quiet stretch stay faint instead of stacking into a grey panel.
        const float rise = *std::max_element(row.begin(), row.end());
        const RGB c = colour(ctx, std::clamp(0.8f * e + 0.1f, 0.0f, 1.0f));
        const float alpha = (0.45f * e + 0.3f) * std::clamp(4.0f * rise + 0.15f, 0.15f, 1.0f);
        for (int d = 0; d < kPoints; ++d)
        {
            // The taper pulls both ends down to the baseline; sin(pi) is a hair below zero.
            const float taper = std::pow(std::max(std::sin(kPi * fraction(d, 55)), 0.0f), 0.6f);
            add(ctx.x + gm + static_cast<float>(d) * (ctx.w - 2.0f * gm) / 55.0f,
                baseline(n) + a * row[static_cast<size_t>(d)] * taper);
            addC(c, alpha);
        }
    }
    // The rows' steep flanks lie on one another, a row step apart.
    const float width = 1.1f * ctx.lineWeight;
    thinCrowded(ink, ctx, std::max(N, 1), width, false);
    for (int n = 0; n < N; ++n)
    {
        // The opaque fill hides the older ridges behind this one.
        setAdditive(g, false);
        g.fillUnder(pts.data() + 2 * n * kPoints, kPoints, baseline(n) + 1.4f * step,
                    ctx.palette->bg, 1.0f, 1.0f);
        setAdditive(g, true);
        strokePart(g, n * kPoints, kPoints, width, false);
    }
}

void V_Terrain::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    setAdditive(g, true);

    auto& row = rows.pushFront();
    for (int i = 0; i < 48; ++i)
        row[static_cast<size_t>(i)] = bandAt(ctx.features->bandLevel, fraction(i, 47));

    const auto [cx, cy, m] = tileCentre(ctx);
    Camera cam;
    cam.cx = cx;
    cam.cy = cy;
    cam.setYaw(0.28f * std::sin(ctx.angle(0.08)));
    cam.pitchSin = 0.58103514f;
    cam.pitchCos = 0.8138785f;
    // The near corners stay inside a portrait tile as the terrain turns.
    cam.focal = std::min(1.15f * m, 0.68f * ctx.w);

    const int N = rows.size();
    auto value = [&](int r, int c) { return rows[r][static_cast<size_t>(c)]; };
    auto addPoint = [&](int r, int c)
    {
        const P2 p = cam.project(2.9f * fraction(c, 47) - 1.45f, 0.5f - value(r, c),
                                 2.4f * fraction(r, 35) - 1.0f);
        add(p.x, p.y);
    };
    // Peaks stay below the palette's palest colour: where ridges crowd, their strokes add up.
    auto tint = [&](int r, int c) { return colour(ctx, std::clamp(value(r, c), 0.0f, 0.85f)); };

    for (int r = 0; r < N; ++r)
    {
        const float age = fraction(r, 35);
        clearLine();
        for (int c = 0; c < 48; ++c)
        {
            addPoint(r, c);
            addC(tint(r, c), (0.3f * value(r, c) + 0.2f) * (0.9f - 0.75f * age));
        }
        stroke(g, (0.6f * (1.0f - age) + 1.0f) * ctx.lineWeight, false);
    }
    for (int c = 0; c < 48; c += 4)
    {
        clearLine();
        for (int r = 0; r < N; ++r)
        {
            addPoint(r, c);
            addC(tint(r, c), 0.25f * (1.0f - fraction(r, 35)));
        }
        stroke(g, 0.8f * ctx.lineWeight, false);
    }
}

void V_Contour::draw(Ctx& ctx)
{
    setAdditive(ctx.gfx, true);
    for (int i = 0; i < 56; ++i)
        sum[static_cast<size_t>(i)] += bandAt(ctx.features->bandLevel, fraction(i, 55));
    if (++frames == kFramesPerRow)
    {
        // Smoothed across the bands (1 4 6 4 1), the edges held, as a row enters.
        auto& row = rows.pushBack();
        for (int i = 0; i < 56; ++i)
        {
            auto at = [this](int k)
            { return sum[static_cast<size_t>(std::clamp(k, 0, 55))] / kFramesPerRow; };
            row[static_cast<size_t>(i)] =
                (at(i - 2) + 4 * at(i - 1) + 6 * at(i) + 4 * at(i + 1) + at(i + 2)) / 16;
        }
        sum.fill(0.0f);
        frames = 0;
    }
    if (rows.size() < 2)
        return;
    const int N = rows.size();
    float lo = 1.0f, hi = 0.0f;
    for (int j = 0; j < N; ++j)
    {
        const auto &before = rows[std::max(j - 1, 0)], &now = rows[j],
                   &after = rows[std::min(j + 1, N - 1)];
        for (size_t i = 0; i < 56; ++i)
        {
            float& v = field[static_cast<size_t>(j)][i];
            v = 0.25f * before[i] + 0.5f * now[i] + 0.25f * after[i];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    // The levels are heights within the map's own range, so a quiet or a dense spectrum still
    // draws all five; a nearly flat map (silence) keeps its values.
    if (hi - lo > kFlatMap)
        for (int j = 0; j < N; ++j)
            for (float& v : field[static_cast<size_t>(j)])
                v = kLowestLevel + (v - lo) / (hi - lo) * (kHighestLevel - kLowestLevel);
    for (float level : { 0.18f, 0.32f, 0.47f, 0.62f, 0.78f })
        drawLevel(ctx, level);
}

void V_Contour::drawLevel(Ctx& ctx, float level)
{
    // Marching squares: the edges a contour crosses in a cell, by which corners lie above it.
    // Edges: 0 top, 1 right, 2 bottom, 3 left; corner bits: 1 TL, 2 TR, 4 BR, 8 BL.
    static constexpr signed char kSegments[16][4] = {
        { -1, -1, -1, -1 }, { 3, 0, -1, -1 }, { 0, 1, -1, -1 }, { 3, 1, -1, -1 },
        { 1, 2, -1, -1 },   { 3, 0, 1, 2 },   { 0, 2, -1, -1 }, { 3, 2, -1, -1 },
        { 3, 2, -1, -1 },   { 0, 2, -1, -1 }, { 0, 1, 3, 2 },   { 1, 2, -1, -1 },
        { 3, 1, -1, -1 },   { 0, 1, -1, -1 }, { 3, 0, -1, -1 }, { -1, -1, -1, -1 },
    };
    const float gm = 0.05f * tileCentre(ctx).m;
    const int N = rows.size();
    const RGB c = colour(ctx, level);
    const float cellW = (ctx.w - 2 * gm) / 55;
    // In a narrow tile the levels' lines crowd into cells a few pixels wide.
    const float alpha = (0.65f * level + 0.25f) * std::min(cellW / kOpenCellPx, 1.0f);
    auto colX = [&](int i) { return ctx.x + gm + static_cast<float>(i) * cellW; };
    auto rowY = [&](int j)
    { return ctx.y + gm + static_cast<float>(j + 36 - N) * (ctx.h - 2 * gm) / 35; };
    auto cross = [level](float a, float b) { return (level - a) / (b - a + 1e-6f); };

    for (int j = 0; j + 1 < N; ++j)
    {
        const auto &older = field[static_cast<size_t>(j)],
                   &newer = field[static_cast<size_t>(j + 1)];
        const float y0 = rowY(j), y1 = rowY(j + 1);
        for (size_t i = 0; i < 55; ++i)
        {
            const float tl = older[i], tr = older[i + 1], br = newer[i + 1], bl = newer[i];
            const int index = (tl > level ? 1 : 0) | (tr > level ? 2 : 0) | (br > level ? 4 : 0) |
                              (bl > level ? 8 : 0);
            if (kSegments[index][0] < 0)
                continue;
            const float x0 = colX(static_cast<int>(i)), x1 = colX(static_cast<int>(i) + 1);
            const P2 edge[4] = { { x0 + cross(tl, tr) * (x1 - x0), y0 },
                                 { x1, y0 + cross(tr, br) * (y1 - y0) },
                                 { x0 + cross(bl, br) * (x1 - x0), y1 },
                                 { x0, y0 + cross(tl, bl) * (y1 - y0) } };
            for (int s = 0; s < 4 && kSegments[index][s] >= 0; s += 2)
            {
                const P2 a = edge[kSegments[index][s]], b = edge[kSegments[index][s + 1]];
                segment(ctx.gfx, a.x, a.y, c, alpha, b.x, b.y, c, alpha, 1.1f * ctx.lineWeight);
            }
        }
    }
}

} // namespace lirn
