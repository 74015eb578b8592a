#pragma once

#include "RenderOptions.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace lirn::render
{

/** One still of a contact sheet: a look and the moment of the song it shows. */
struct SheetStill
{
    /** Seconds into the file: the still shows the audio up to here. */
    double at = 0.0;
    std::vector<int> tiles;
    int layout = 0, palette = 0;
    juce::String label;
};

/** What a sheet shows: its stills in reading order, and a header line naming the song. */
struct SheetPlan
{
    std::vector<SheetStill> stills;
    juce::String header;
};

/** How many moments a sheet of one look shows. */
constexpr int kSheetMoments = 12;

/** The sheet of a file of `seconds` named `fileName`: with "--preset all" every factory preset at
    one moment (--start, or the middle of the file); otherwise the one look at twelve moments,
    each in the middle of its twelfth of the range (--start and --dur, or the whole file; a range
    running past the end of the file is cut there). False with `error` set when the moment or
    the range starts past the end, or when the range is too short for its moments to fall a
    frame apart. */
bool planSheet(const Options& o, double seconds, const juce::String& fileName, SheetPlan& plan,
               juce::String& error);

/** A time as "M:SS" and `decimals` digits of the seconds, the way the sheet labels its moments. */
juce::String clockText(double seconds, int decimals = 1);

} // namespace lirn::render
