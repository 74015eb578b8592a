#pragma once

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
struct Parsed
{
    enum class Status
    {
        ok,
        help,
        usage,
        badValue
    };
    Status status = Status::ok;
    juce::String message;
    Options options;
};

/** A decimal number such as "-18" or "0.5", the whole text; false for anything else
    ("0.2-5", "--5", infinities). */
bool parseNumber(const juce::String& text, double& value);

/** A whole number that fits an int, the whole text; false for anything else. */
bool parseInteger(const juce::String& text, int& value);

/** 1 to 9 comma-separated tile ids, each a content's id or -1 for an empty tile; false with
    `error` set for anything else. An id typed here that names no content is refused, where a
    stored one would show the fallback visual. */
bool parseTileIds(const juce::String& text, std::vector<int>& ids, juce::String& error);

Parsed parseArguments(const juce::StringArray& args);

const char* usageText();

} // namespace lirn::still
