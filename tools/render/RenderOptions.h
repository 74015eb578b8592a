#pragma once

#include "OfflineJob.h"
#include "ToolArguments.h"
#include "UserPresets.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

namespace lirn::render
{

/** What lirn-render was asked to film, or to show on a contact sheet. */
struct Options
{
    OfflineSettings film;
    /** H.264 with AAC in ".mp4", with 16-bit PCM in ".mov". */
    bool mp4 = true;
    std::vector<int> tiles { 1 };
    int layout = 0, palette = 0;
    juce::String title, artist, artwork;
    /** "--template N": the film overlay's template (0 none, 1 cover card, 2 bottom strip, 3 title
        only); -1 for the strip when a title, artist or artwork is given. */
    int templateIndex = -1;
    /** "--mark 1": the small LIRN mark; "--artwork-alpha A": the artwork's opacity, 0 to 1. */
    bool showMark = false;
    float artworkAlpha = 1.0f;

    /** The PNG of a contact sheet of stills instead of a film; empty for a film. */
    juce::String sheet;
    /** "--preset all": one still of every factory preset at one moment. */
    bool everyPreset = false;
    /** "--preset list": print the factory presets' names and nothing else. */
    bool listPresets = false;
    /** The factory preset chosen by name, empty when none was or its tiles or layout changed. */
    juce::String presetName;
    /** A user preset's canvas settings (glow, speed, ...), when --preset chose one. */
    std::optional<std::array<float, kNumCanvasSettings>> settings;
    /** Whether the command line gave them: a sheet's defaults depend on the file. */
    bool startGiven = false, durGiven = false;

    /** "--part K/N": only the K-th of N parts of the film, as a QuickTime part for --join; 0 of 0
        for the whole film. */
    int partIndex = 0, partCount = 0;
    /** "--jobs N": the film made as N parts side by side, then joined; 0 chooses by the film. */
    int jobs = 0;
    /** "--join": the parts to join into the film --out names. */
    juce::StringArray joinParts;
    /** The command line as given, for the processes that render the parts. */
    juce::StringArray arguments;
};

/** The outcome of reading the command line: anything wrong in it exits 64 with the usage. */
using Parsed = tools::Parsed<Options>;

Parsed parseArguments(const juce::StringArray& args);

const char* usageText();

} // namespace lirn::render
