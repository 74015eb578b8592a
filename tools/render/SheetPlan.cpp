/*
 * Plans a contact sheet as a list of stills, each with a moment, a look and a label, under a
 * header. With --preset all, every factory preset gets one still at one moment. Otherwise the
 * range is split into kSheetMoments equal slices, all with the command line's look. clockText
 * writes every time shown as minutes and seconds.
 */
#include "SheetPlan.h"

#include "Layouts.h"
#include "Palettes.h"
#include "PresetTable.h"

#include <cmath>

namespace lirn::render
{
namespace
{
constexpr double kTenthsApart = 0.5;
// The separator between the parts of the header and of a look's name.
const juce::String kDot = juce::String::fromUTF8(" \xc2\xb7 ");

juce::String pastTheEnd(double seconds)
{
    return "--start is past the end of the file (" + clockText(seconds) + ")";
}

// A factory preset by its name, otherwise the tile ids and the layout's name, then the palette
// either way.
juce::String lookName(const Options& o)
{
    juce::StringArray ids;
    for (const int id : o.tiles)
        ids.add(juce::String(id));
    const auto look = o.presetName.isNotEmpty() ? o.presetName
                                                : "tiles " + ids.joinIntoString(",") + kDot +
                                                      kLayouts[clampLayoutIndex(o.layout)].name;
    return look + kDot + paletteAt(o.palette).name;
}
} // namespace

juce::String clockText(double seconds, int decimals)
{
    const double unit = std::pow(10.0, decimals);
    // Negative seconds count as zero, and rounding happens once in the smallest unit shown: 75.25
    // s with one decimal is 753 tenths, printed 1:15.3.
    const auto units = static_cast<long long>(std::llround(std::max(0.0, seconds) * unit));
    const auto perSecond = static_cast<long long>(unit);
    const auto whole = units / perSecond;
    // Minutes are not wrapped into hours: 3725 s is 62:05.
    auto text = juce::String(whole / 60) + ":" + juce::String(whole % 60).paddedLeft('0', 2);
    if (decimals > 0)
        text << "." << juce::String(units % perSecond).paddedLeft('0', decimals);
    return text;
}

bool planSheet(const Options& o, double seconds, const juce::String& fileName, SheetPlan& plan,
               juce::String& error)
{
    // Cleared first, so a refusal leaves no stills.
    plan = {};
    if (o.everyPreset)
    {
        // The very end of the file is still allowed; only a moment past it is refused.
        const double at = o.startGiven ? o.film.start : seconds / 2.0;
        if (at > seconds)
        {
            error = pastTheEnd(seconds);
            return false;
        }
        for (const auto& preset : kPresets)
        {
            SheetStill still;
            still.at = at;
            still.layout = preset.layout;
            still.palette = preset.palette;
            // The preset's full row of kMaxTiles ids goes through fitTiles for its layout.
            still.tiles = fitTiles({ preset.tiles, preset.tiles + kMaxTiles }, preset.layout);
            still.label = juce::String(preset.name).toUpperCase();
            plan.stills.push_back(std::move(still));
        }
        plan.header = fileName + kDot + "every preset at " + clockText(at);
        return true;
    }

    const double from = o.startGiven ? o.film.start : 0.0;
    // The end never passes the file: --start 50 --dur 30 on a 60 s file ends at 60.
    const double to = std::min(seconds, o.durGiven ? from + o.film.dur : seconds);
    if (from >= seconds)
    {
        error = pastTheEnd(seconds);
        return false;
    }
    // Moments closer than a frame would draw the same still twice.
    const double spacing = (to - from) / kSheetMoments;
    // Twelve moments over 0.3 s at 30 fps lie 0.025 s apart, 0.75 of a frame, and are refused.
    if (spacing * o.film.fps < 1.0)
    {
        error = "the range " + clockText(from) + " to " + clockText(to) +
                " is too short for twelve moments (at least " +
                juce::String(static_cast<double>(kSheetMoments) / o.film.fps, 1) + " s)";
        return false;
    }
    // Tenths, or milliseconds where moments fall closer than that would tell apart.
    const int decimals = spacing < kTenthsApart ? 3 : 1;
    for (int i = 0; i < kSheetMoments; ++i)
    {
        SheetStill still;
        // Each moment is the middle of its slice: 0 to 60 s gives 2.5, 7.5 ... 57.5, so neither
        // end is drawn.
        still.at = from + (i + 0.5) * spacing;
        still.tiles = o.tiles;
        still.layout = o.layout;
        still.palette = o.palette;
        still.label = clockText(still.at, decimals);
        plan.stills.push_back(std::move(still));
    }
    plan.header = fileName + kDot + lookName(o) + kDot + clockText(from) + " to " + clockText(to);
    return true;
}

} // namespace lirn::render
