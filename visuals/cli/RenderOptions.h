#pragma once

#include "OfflineJob.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace lirn::render
{

/** What lirn-render was asked to film. */
struct Options
{
    OfflineSettings film;
    /** H.264 with AAC in ".mp4", with 16-bit PCM in ".mov". */
    bool mp4 = true;
    std::vector<int> tiles { 1 };
    int layout = 0, palette = 0;
    juce::String title, artist, artwork;
};

/** The outcome of reading the command line: anything wrong in it exits 64 with the usage. */
struct Parsed
{
    enum class Status
    {
        ok,
        help,
        usage
    };
    Status status = Status::ok;
    juce::String message;
    Options options;
};

Parsed parseArguments(const juce::StringArray& args);

const char* usageText();

} // namespace lirn::render
