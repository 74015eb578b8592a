#pragma once

#include "ToolArguments.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace lirn::still
{

/** What lirn-still was asked to render. */
struct Options
{
    juce::String input;  // audio file, or empty when a signal is generated
    juce::String signal; // "sine:HZ:DBFS", "pink:DBFS", "sweep:DBFS" or "silence"
    std::vector<int> tiles;
    int layout = -1; // -1: chosen from the number of tiles
    int palette = 0;
    int width = 1100, height = 680;
    double seconds = 3.0;
    int fps = 60;
    int every = 0; // also write every N-th frame into `dir`
    juce::String dir;
    juce::String out;
};

/** The outcome of reading the command line: usage errors exit 64, bad values 2. */
using Parsed = tools::Parsed<Options>;

Parsed parseArguments(const juce::StringArray& args);

const char* usageText();

} // namespace lirn::still
