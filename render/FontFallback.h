#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace lirn
{

/** A stretch of text drawn in one family; an empty family is the primary one. */
struct FontRun
{
    int start = 0, length = 0;
    juce::String family;

    bool operator==(const FontRun& other) const
    {
        return start == other.start && length == other.length && family == other.family;
    }
};

/** Splits text into runs by the family that has their glyphs: characters the primary family
    lacks go to the installed family fontconfig finds for them, where there is one; spaces and
    characters no family has stay with their neighbours. */
std::vector<FontRun> fontRuns(const juce::String& text, const juce::String& primaryFamily);

} // namespace lirn
