/*
 * Turns lirn-analyze's command-line words into Options and gives its usage text. parseArguments
 * reads the line once, collecting file names and flags and keeping the raw text of --size,
 * --palette and --target. Only after the whole line is read does it check how the options combine
 * and parse those kept values, so their order on the line does not matter. Faults in form are
 * refused as usage, values that fail to parse or fall out of range as badValue, and -h or --help
 * as help.
 */
#include "AnalyzeOptions.h"

#include "MeterBase.h"
#include "Palettes.h"

namespace lirn::analyze
{
namespace
{
// Smaller and the report's text has no room; larger and the picture is no report.
constexpr int kMinWidth = 320, kMinHeight = 180, kMaxSide = 8192;
// A target of one's own, in LUFS.
constexpr double kLowestTarget = -60.0, kHighestTarget = -1.0;

using tools::ArgumentStatus;

Parsed fail(ArgumentStatus status, juce::String message)
{
    return tools::refused<Options>(status, std::move(message));
}

// "spotify", "Apple Music", "apple-music", "none", or a level such as -16.
bool parseTarget(const juce::String& text, Options& o)
{
    // Trimming and turning '-' into ' ' lets "apple-music" match a target named "Apple Music", and
    // equalsIgnoreCase lets "SPOTIFY" match as well.
    const auto wanted = text.trim().replaceCharacter('-', ' ');
    // "none" takes the first entry in kTargets for which targetExists is false.
    for (const auto& t : kTargets)
        if (wanted.equalsIgnoreCase(t.name) ||
            (wanted.equalsIgnoreCase("none") && ! targetExists(t)))
        {
            o.targetName = t.name;
            o.targetLufs = t.lufs;
            return true;
        }
    // The number is parsed from the untouched text, so a leading minus survives: "-16" becomes a
    // target named "Target" at -16 LUFS, while "-0.5" or "-70" is refused.
    double lufs = 0.0;
    if (! tools::parseNumber(text, lufs) || lufs < kLowestTarget || lufs > kHighestTarget)
        return false;
    o.targetName = "Target";
    o.targetLufs = static_cast<float>(lufs);
    return true;
}
} // namespace

const char* usageText()
{
    return "usage: lirn-analyze [--json | --csv] [--album] [--plot FILE.png [--size WxH]\n"
           "                    [--palette N] [--target NAME|LUFS]] [--] FILE...\n"
           "  measures each audio file (WAV, AIFF, FLAC, Ogg, MP3, ...) as LIRN's meters do:\n"
           "  integrated loudness, loudness range, loudness and peak maxima, PLR, clip and\n"
           "  true-peak-over counts; files are measured side by side, reported in order.\n"
           "  --json     one JSON object per line; --csv a header and one row per file\n"
           "  --album    then the figures of all the files as one programme\n"
           "  --plot     draws the loudness over time as a PNG: of one file, or with --album\n"
           "             of every file; 1600x900 unless --size says, palette 0 to 13\n"
           "  --target   spotify (default), apple-music, youtube, amazon-music, tidal, deezer,\n"
           "             club, broadcast-r128, none, or a level from -60 to -1 LUFS\n"
           "  exit status: 0 measured, 1 cannot write or draw, 2 a file or value is unusable,\n"
           "  64 usage\n";
}

Parsed parseArguments(const juce::StringArray& args)
{
    Parsed p;
    Options& o = p.options;
    juce::String size, palette, target;
    bool optionsEnded = false, formatGiven = false;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // After "--" every word is a file, even one starting with '-'; without "--", a name such
        // as "-x" is taken for an unknown option.
        if (optionsEnded || ! a.startsWith("-"))
        {
            if (a.isEmpty())
                return fail(ArgumentStatus::usage, "an empty file name");
            o.files.add(a);
            continue;
        }
        if (a == "--")
            optionsEnded = true;
        else if (a == "-h" || a == "--help")
            return fail(ArgumentStatus::help, {});
        else if (a == "--json" || a == "--csv")
        {
            // Giving two format flags is refused, even when both are the same one, such as --csv
            // --csv.
            if (formatGiven)
                return fail(ArgumentStatus::usage, "give one of --json and --csv");
            formatGiven = true;
            o.format = a == "--json" ? Format::json : Format::csv;
        }
        else if (a == "--album")
            o.album = true;
        else if (a == "--plot" || a == "--size" || a == "--palette" || a == "--target")
        {
            // The pre-increment consumes the value, so a value such as "out.png" is never also
            // counted as a file to measure.
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return fail(ArgumentStatus::usage, a + " needs a value");
            const auto v = args[++i];
            (a == "--plot"      ? o.plot
             : a == "--size"    ? size
             : a == "--palette" ? palette
                                : target) = v;
        }
        else
            return fail(ArgumentStatus::usage, "unknown argument \"" + a + "\"");
    }

    if (o.files.isEmpty())
        return fail(ArgumentStatus::usage, "no file to measure");
    // Size, palette and target only shape the picture, so without --plot they are refused instead
    // of being silently ignored.
    if (o.plot.isEmpty() && (size.isNotEmpty() || palette.isNotEmpty() || target.isNotEmpty()))
        return fail(ArgumentStatus::usage, "--size, --palette and --target go with --plot");
    if (o.plot.isNotEmpty() && ! o.plot.endsWithIgnoreCase(".png"))
        return fail(ArgumentStatus::usage, "--plot must end in .png");
    // A plot of several files is only drawn as an album, so more than one file needs --album.
    if (o.plot.isNotEmpty() && o.files.size() > 1 && ! o.album)
        return fail(ArgumentStatus::usage, "--plot draws one file, or several with --album");
    if (palette.isNotEmpty() &&
        (! tools::parseInteger(palette, o.palette) || o.palette < 0 || o.palette >= kNumPalettes))
        return fail(ArgumentStatus::badValue, "bad palette \"" + palette.trim() + "\" (0 to 13)");
    if (target.isNotEmpty() && ! parseTarget(target, o))
        return fail(ArgumentStatus::badValue,
                    "bad target \"" + target.trim() + "\" (a name from --help, or -60 to -1 LUFS)");
    // For example "1920x1080" is accepted, while "300x200" is refused because 300 is below the 320
    // minimum width.
    if (size.isNotEmpty() && (! tools::parseSize(size, o.width, o.height) || o.width < kMinWidth ||
                              o.height < kMinHeight || o.width > kMaxSide || o.height > kMaxSide))
        return fail(ArgumentStatus::badValue,
                    "bad size \"" + size.trim() + "\" (WxH, 320x180 to 8192x8192)");
    // Anything not given keeps the defaults from Options: text format, 1600x900, palette 0, and a
    // Spotify target at -14 LUFS.
    return p;
}

} // namespace lirn::analyze
