#pragma once

#include "Gfx.h"

#include <cmath>

namespace lirn
{

/** A two-point polyline from (x0, y0) to (x1, y1), each end in its own colour and alpha. */
inline void segment(Gfx& g, float x0, float y0, RGB c0, float a0, float x1, float y1, RGB c1,
                    float a1, float width)
{
    const float pts[4] = { x0, y0, x1, y1 };
    const float cols[8] = { c0.r, c0.g, c0.b, a0, c1.r, c1.g, c1.b, a1 };
    g.lineC(pts, cols, 2, width, false);
}

/** A ray at `angle` around (cx, cy) from radius r0 to r1. */
inline void ray(Gfx& g, float cx, float cy, float angle, float r0, RGB c0, float a0, float r1,
                RGB c1, float a1, float width)
{
    const float c = std::cos(angle), s = std::sin(angle);
    segment(g, cx + r0 * c, cy + r0 * s, c0, a0, cx + r1 * c, cy + r1 * s, c1, a1, width);
}

/** The band of ray i when the spectrum runs up and then down every 2 * period rays, so that
    the rays of a full circle meet without a jump. */
inline int mirroredBand(int i, int period)
{
    int k = i % period;
    if (i % (2 * period) >= period)
        k = period - 1 - k;
    return 95 * k / (period - 1);
}

} // namespace lirn
