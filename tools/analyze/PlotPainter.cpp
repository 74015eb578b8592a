/*
 * Formats levels and trims labels to a pixel width for the plot's text.
 */
#include "PlotPainter.h"

#include "MeterBase.h"

namespace lirn::analyze
{

juce::String level(float v, const char* unit)
{
    return isAbsent(v) ? juce::String("--.-") : juce::String(v, 1) + unit;
}

juce::String fitted(const Painter& p, juce::String s, float size, int font, float room)
{
    if (p.width(s, size, font) <= room)
        return s;
    // Drops one character at a time; if even "..." alone is too wide, the result is empty.
    while (s.isNotEmpty() && p.width(s + "...", size, font) > room)
        s = s.dropLastCharacters(1);
    return s.isEmpty() ? s : s + "...";
}

} // namespace lirn::analyze
