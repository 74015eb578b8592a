#pragma once

#include "VisualBase.h"

namespace lirn
{

/** The colour of a reading past its limit: a saturated red, or white-hot in a palette whose own
    high end is already red or orange, so an alarm never reads calmer than the normal colour. */
inline RGB alarmColour(const Palette& p)
{
    if (readsAsAlarm(colourAt(p, 0.9f)))
        return { 1.0f, 0.97f, 0.9f };
    return { 1.0f, 0.13f, 0.1f };
}

inline RGB alarmColour(const Ctx& ctx)
{
    return alarmColour(*ctx.palette);
}

} // namespace lirn
