/*
 * Turns seconds into whole minutes and two-digit seconds, dropping fractions.
 */
#include "Clock.h"

#include <algorithm>

juce::String mmss(double seconds)
{
    const auto s = static_cast<juce::int64>(std::max(seconds, 0.0));
    return juce::String(s / 60) + ":" + juce::String(s % 60).paddedLeft('0', 2);
}
