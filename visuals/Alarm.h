#pragma once

#include "VisualBase.h"

#include <algorithm>
#include <cmath>

namespace lirn
{

/** The colour of a reading past its limit: a saturated red, or white-hot in a palette whose own
    high end is already red or orange, so an alarm never reads calmer than the normal colour. */
inline RGB alarmColour(const Palette& p)
{
    const RGB n = colourAt(p, 0.9f);
    const float hi = std::max({ n.r, n.g, n.b }), lo = std::min({ n.r, n.g, n.b });
    const float saturation = hi > 0.0f ? (hi - lo) / hi : 0.0f;
    // Within 40 degrees of red's hue on either side: red leads, and the other two stay close.
    const bool reddish = n.r >= hi && std::max(n.g, n.b) - lo < 0.67f * (hi - lo);
    if (saturation > 0.4f && reddish)
        return { 1.0f, 0.97f, 0.9f };
    return { 1.0f, 0.13f, 0.1f };
}

inline RGB alarmColour(const Ctx& ctx)
{
    return alarmColour(*ctx.palette);
}

} // namespace lirn
