/*
 * Computes the plot's scales: it maps LUFS to y, picks the loudness axis's bottom and grid step,
 * picks the time tick step, and formats tick times. loudnessAxisFor and timeStep each walk a fixed
 * ascending list and take the first entry spaced widely enough in pixels, falling back to the
 * largest.
 */
#include "PlotScale.h"

#include "Silence.h"

#include <algorithm>
#include <cmath>

namespace lirn::analyze
{
namespace
{
// Room below the quietest level that matters, so its curve has space to fall into.
constexpr float kRoomBelow = 18.0f;
constexpr float kLowestBottom = -72.0f, kHighestBottom = -36.0f;
constexpr float kGridSteps[] = { 6.0f, 12.0f, 24.0f };
constexpr double kTimeSteps[] = { 0.1,    0.2,    0.5,    1.0,     2.0,     5.0,    10.0,
                                  15.0,   30.0,   60.0,   120.0,   300.0,   600.0,  900.0,
                                  1800.0, 3600.0, 7200.0, 10800.0, 21600.0, 43200.0 };
} // namespace

float LoudnessAxis::y(float lufs, float plotTop, float plotHeight) const
{
    const float v = lufs > bottom ? std::min(lufs, top) : bottom; // NaN lies on the bottom too
    return plotTop + plotHeight * (top - v) / (top - bottom);
}

LoudnessAxis loudnessAxisFor(float lowest, float plotHeight, float minSpacingPx)
{
    LoudnessAxis a;
    const float wanted = ! isAbsent(lowest) ? lowest - kRoomBelow : kHighestBottom;
    // For lowest = -23: wanted is -41, which floors to -42 (a multiple of 6) and stays within -72
    // to -36.
    a.bottom = std::clamp(std::floor(wanted / 6.0f) * 6.0f, kLowestBottom, kHighestBottom);
    // If no step is spaced widely enough, the loop leaves the step at 24.
    for (const float step : kGridSteps)
    {
        a.step = step;
        if (plotHeight * step / (a.top - a.bottom) >= minSpacingPx)
            break;
    }
    return a;
}

double timeStep(double seconds, float widthPx, float minSpacingPx)
{
    for (const double step : kTimeSteps)
        if (seconds <= 0.0 || widthPx * step / seconds >= minSpacingPx)
            return step;
    return kTimeSteps[std::size(kTimeSteps) - 1];
}

juce::String clockText(double seconds, double step)
{
    const bool tenths = step < 1.0;
    // Rounded to what is shown, so 59.96 s reads 1:00.0, never 0:60.0.
    const auto units =
        static_cast<int64_t>(std::llround(std::max(0.0, seconds) * (tenths ? 10 : 1)));
    const int64_t whole = tenths ? units / 10 : units;
    // For 3725 s with a step of 1: h = 1, m = 2, s = 5, giving "1:02:05".
    const int64_t h = whole / 3600, m = whole / 60 % 60, s = whole % 60;
    juce::String text =
        h > 0 ? juce::String(h) + ":" + juce::String(m).paddedLeft('0', 2) : juce::String(m);
    text << ":" << juce::String(s).paddedLeft('0', 2);
    if (tenths)
        text << "." << juce::String(units % 10);
    return text;
}

} // namespace lirn::analyze
