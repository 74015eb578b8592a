#pragma once

#include <juce_core/juce_core.h>

namespace lirn::analyze
{

/** The loudness axis of the report: `top` LUFS at the plot's top, `bottom` at its bottom. */
struct LoudnessAxis
{
    float bottom = -42.0f, top = 0.0f;
    float step = 6.0f; // between grid lines

    /** y of `lufs` in a plot from `plotTop` down `plotHeight` pixels; clamped, so absent levels
        lie on the bottom. */
    float y(float lufs, float plotTop, float plotHeight) const;
};

/** An axis that shows everything from 0 LUFS down to well below the quietest integrated level
    and the target (`lowest`, the lowest of those that exist, or above -99 none), in whole
    grid steps, with a line at least `minSpacingPx` apart in a plot `plotHeight` high. */
LoudnessAxis loudnessAxisFor(float lowest, float plotHeight, float minSpacingPx);

/** The step between time ticks, in seconds, for `seconds` of audio over `widthPx` pixels: the
    smallest of 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30 s, 1, 2, 5, 10, 15, 30 min, 1, 2 h... that keeps
    ticks at least `minSpacingPx` apart. */
double timeStep(double seconds, float widthPx, float minSpacingPx);

/** "m:ss", "h:mm:ss" from an hour, with tenths ("0:01.5") when `step` is under a second. */
juce::String clockText(double seconds, double step);

} // namespace lirn::analyze
