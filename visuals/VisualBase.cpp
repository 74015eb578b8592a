/*
 * Shared helpers of every visual: a small random generator and the stroking of the polyline built
 * in pts and cols, which hold two and four floats per point.
 */
#include "VisualBase.h"

#include <algorithm>
#include <cmath>

namespace lirn
{

float VBase::rnd()
{
    // A linear congruential step that wraps modulo 2^32 through unsigned overflow; the top 24 bits
    // over 2^24 always stay below 1.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
}

void VBase::clearLine()
{
    pts.clear();
    cols.clear();
}

void VBase::stroke(Gfx& g, float width, bool closed)
{
    // Four floats are two points, the fewest a line needs.
    if (pts.size() > 3)
        g.lineC(pts.data(), cols.data(), static_cast<int>(pts.size() / 2), width, closed);
}

void VBase::strokeOne(Gfx& g, RGB c, float a, float width, bool closed)
{
    cols.clear();
    for (size_t i = 0; i < pts.size() / 2; ++i)
        addC(c, a);
    stroke(g, width, closed);
}

void VBase::thinCrowded(InkMap& ink, const Ctx& ctx, int parts, float width, bool closed)
{
    // The division drops any leftover points, so 1025 points in two parts give n = 512.
    const int n = static_cast<int>(pts.size() / 2) / parts;
    ink.begin(ctx.x, ctx.y, ctx.w, ctx.h, width);
    for (int p = 0; p < parts; ++p)
        ink.add(pts.data() + 2 * p * n, n, closed);
    for (int p = 0; p < parts; ++p)
        ink.thin(pts.data() + 2 * p * n, cols.data() + 4 * p * n, n, closed);
}

void VBase::strokePart(Gfx& g, int first, int n, float width, bool closed)
{
    if (n > 1)
        g.lineC(pts.data() + 2 * first, cols.data() + 4 * first, n, width, closed);
}

void VBase::circle(Gfx& g, float px, float py, float r, int n, RGB c, float a, float width)
{
    clearLine();
    for (int k = 0; k < n; ++k)
    {
        const float t = 6.2831853f * static_cast<float>(k) / static_cast<float>(n);
        add(px + r * std::cos(t), py + r * std::sin(t));
    }
    strokeOne(g, c, a, width, true);
}

void VBase::setAdditive(Gfx& g, bool on)
{
    g.setAdditive(on);
}

void VBase::smoothToward(float& value, float target, float rate, float dt)
{
    // The factor is capped at 1 so a long frame lands on the target rather than past it; rate 30
    // and dt 0.01 close 30% of the gap.
    value += std::min(rate * dt, 1.0f) * (target - value);
}

} // namespace lirn
