/*
 * Holds the table of the canvas settings and turns stored juce::var values into numbers within
 * range. storedFloat and storedInt both go through numberOf, so a text, void or other non-number
 * value gives the fallback.
 */
#include "CanvasSettings.h"

#include <cmath>

namespace lirn
{

const CanvasSetting kCanvasSettings[kNumCanvasSettings] = {
    { "GLOW", "glow", 0.0f, 2.0f, 1.05f, 0.8f, &Canvas::glow },
    { "SPEED", "speed", 0.2f, 3.0f, 1.0f, 1.0f, &Canvas::speed },
    { "SENSITIVITY", "sens", 0.5f, 1.8f, 1.0f, 1.0f, &Canvas::sensitivity },
    { "LINE WEIGHT", "lineW", 0.5f, 2.5f, 1.0f, 1.0f, &Canvas::lineWeight },
    { "STARFIELD", "stars", 0.0f, 1.0f, 0.85f, 0.6f, &Canvas::stars },
};

std::optional<double> numberOf(const juce::var& value)
{
    // A bool counts as 1.0 or 0.0, so true stored for "glow" becomes 1.0.
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return static_cast<double>(value);
    return std::nullopt;
}

float storedFloat(const juce::var& value, float minimum, float maximum, float fallback)
{
    const auto number = numberOf(value);
    // The finite test runs before clamping, so NaN and infinities give the fallback instead of a
    // bound.
    if (! number || ! std::isfinite(*number))
        return fallback;
    // For example, glow stored as 5 is clamped to 2.0.
    return static_cast<float>(juce::jlimit<double>(minimum, maximum, *number));
}

int storedInt(const juce::var& value, int minimum, int maximum, int fallback)
{
    const auto number = numberOf(value);
    if (! number || ! std::isfinite(*number))
        return fallback;
    // Clamped as a double first: converting 1e20 to int would be undefined.
    return static_cast<int>(juce::jlimit<double>(minimum, maximum, *number));
}

} // namespace lirn
