#include "InkMap.h"

#include <algorithm>
#include <cmath>

namespace lirn
{
namespace
{
// A cell four line widths wide holds one line, even corner to corner, at under 0.4 cover, so a
// line on its own is never thinned; 0.4 cover of a pale colour plus its glow stays below white.
constexpr float kCellWidths = 4.0f, kMinCell = 4.0f;
// A crowd covers a patch alike at any cell size; in a large tile coarser cells count it cheaper.
constexpr float kCellsAcross = 48.0f;
constexpr float kOneLayer = 0.4f;
// Even the densest crowd keeps a trace of every line.
constexpr float kLeastShare = 0.1f;
} // namespace

void InkMap::begin(float x, float y, float w, float h, float width)
{
    // The anti-aliased fringe counts half.
    inkWidth = width + 0.75f;
    cell = std::max({ kCellWidths * inkWidth, kMinCell, std::min(w, h) / kCellsAcross });
    perCell = 1.0f / cell;
    x0 = x;
    y0 = y;
    across = std::max(1, static_cast<int>(std::ceil(w / cell)));
    down = std::max(1, static_cast<int>(std::ceil(h / cell)));
    ink.assign(static_cast<size_t>(across) * static_cast<size_t>(down), 0.0f);
}

void InkMap::addSegment(float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A segment longer than the tile's edges many times over is no line drawn in it.
    const float longest = 4.0f * static_cast<float>(across + down) * cell;
    if (! std::isfinite(length) || length <= 0.0f || length > longest ||
        std::fabs(ax - x0) > longest || std::fabs(ay - y0) > longest)
        return;
    // Walk the cells the segment crosses, each taking the length that lies on it.
    float u = (ax - x0) / cell, v = (ay - y0) / cell;
    int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
    const int stepI = dx > 0 ? 1 : -1, stepJ = dy > 0 ? 1 : -1;
    constexpr float kNever = 2.0f;
    const float spanI = dx != 0 ? std::fabs(cell / dx) : kNever;
    const float spanJ = dy != 0 ? std::fabs(cell / dy) : kNever;
    float nextI = dx != 0 ? (static_cast<float>(i + (dx > 0)) - u) * cell / dx : kNever;
    float nextJ = dy != 0 ? (static_cast<float>(j + (dy > 0)) - v) * cell / dy : kNever;
    float t = 0.0f;
    while (t < 1.0f)
    {
        const float end = std::min({ nextI, nextJ, 1.0f });
        if (i >= 0 && i < across && j >= 0 && j < down)
            ink[static_cast<size_t>(j * across + i)] += (end - t) * length * inkWidth;
        t = end;
        if (nextI < nextJ)
        {
            i += stepI;
            nextI += spanI;
        }
        else
        {
            j += stepJ;
            nextJ += spanJ;
        }
    }
}

void InkMap::add(const float* pts, int n, bool closed)
{
    const int segments = closed ? n : n - 1;
    for (int s = 0; s < segments; ++s)
    {
        const float* a = pts + 2 * s;
        const float* b = pts + 2 * ((s + 1) % n);
        addSegment(a[0], a[1], b[0], b[1]);
    }
}

float InkMap::coverAt(float px, float py) const
{
    // Bilinear between the four nearest cell centres, so the share changes smoothly; clamped
    // first, so the truncation is a floor.
    if (! std::isfinite(px) || ! std::isfinite(py))
        return 0.0f;
    const float u = std::clamp((px - x0) * perCell - 0.5f, 0.0f, static_cast<float>(across - 1));
    const float v = std::clamp((py - y0) * perCell - 0.5f, 0.0f, static_cast<float>(down - 1));
    const int i = static_cast<int>(u), j = static_cast<int>(v);
    const float fu = u - static_cast<float>(i), fv = v - static_cast<float>(j);
    const int i1 = std::min(i + 1, across - 1), j1 = std::min(j + 1, down - 1);
    const float* upper = ink.data() + j * across;
    const float* lower = ink.data() + j1 * across;
    const float top = upper[i] + fu * (upper[i1] - upper[i]);
    const float bottom = lower[i] + fu * (lower[i1] - lower[i]);
    return (top + fv * (bottom - top)) * perCell * perCell;
}

float InkMap::coverAlong(const float* a, const float* b) const
{
    // Every cell: a long stroke of a zigzag crosses the crowd between its quieter ends.
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    const float length = std::sqrt(dx * dx + dy * dy);
    const float longest = 4.0f * static_cast<float>(across + down) * cell;
    const int steps = std::isfinite(length)
                          ? static_cast<int>(std::ceil(std::min(length, longest) * perCell))
                          : 0;
    float most = coverAt(a[0], a[1]);
    for (int k = 1; k <= steps; ++k)
    {
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        most = std::max(most, coverAt(a[0] + t * dx, a[1] + t * dy));
    }
    return most;
}

void InkMap::thin(const float* pts, float* cols, int n, bool closed) const
{
    if (n < 2)
        return;
    // A point takes the most crowded cover along either of its strokes, since its alpha runs
    // along both.
    const float first = closed ? coverAlong(pts + 2 * (n - 1), pts) : 0.0f;
    float before = first;
    for (int i = 0; i < n; ++i)
    {
        const bool last = i == n - 1;
        const float after =
            last ? (closed ? first : 0.0f) : coverAlong(pts + 2 * i, pts + 2 * i + 2);
        const float cover = std::max(before, after);
        if (cover > kOneLayer)
            cols[4 * i + 3] *= std::max(kOneLayer / cover, kLeastShare);
        before = after;
    }
}

} // namespace lirn
