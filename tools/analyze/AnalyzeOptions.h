#pragma once

#include "ToolArguments.h"

#include <juce_core/juce_core.h>

namespace lirn::analyze
{

enum class Format
{
    text,
    json,
    csv
};

/** What lirn-analyze was asked to measure and write. */
struct Options
{
    Format format = Format::text;
    bool album = false;
    juce::StringArray files;
    juce::String plot; // a PNG to draw the loudness report into, or empty
    int width = 1600, height = 900;
    int palette = 0;
    juce::String targetName = "Spotify"; // as the plot names it; "No target" for none
    float targetLufs = -14.0f;           // 0 when there is no target
};

using Parsed = tools::Parsed<Options>;

Parsed parseArguments(const juce::StringArray& args);

const char* usageText();

} // namespace lirn::analyze
