/*
 * Turns lirn-render's command line into Options for one of three runs: joining parts, making a
 * film, or drawing a contact sheet. Any "--join" hands the whole line to parseJoin. Otherwise
 * parseArguments reads every option as a name and one value, keeping strings, checking single
 * numbers on the spot, and noting each name in `given`. After the loop it refuses combinations the
 * chosen run does not take, sizes a sheet's stills, lets checkOfflineRequest fill o.film and
 * narrows a part's frames. The look is settled last, in the order preset, --tiles, --layout,
 * --palette, each later one overriding what came before.
 */
#include "RenderOptions.h"

#include "AudioFileOpen.h"
#include "FilmJoin.h"
#include "Layouts.h"
#include "OutputTarget.h"
#include "Palettes.h"
#include "PresetTable.h"

#include <algorithm>

namespace lirn::render
{
namespace
{
using tools::ArgumentStatus;
using tools::parseInteger;
using tools::parseNumber;
using tools::parseSize;
using tools::parseTileIds;

// What a sheet of stills has no use for: the film's rate and its overlay strip.
const char* const kFilmOnly[] = { "--fps",      "--title", "--artist",       "--artwork",
                                  "--template", "--mark",  "--artwork-alpha" };
// Each preset of "--preset all" brings its own look, and the sheet shows one moment.
const char* const kEveryPresetsOwn[] = { "--tiles", "--layout", "--palette", "--dur" };
// A still is the film's size over this, unless --size gives it; the cap keeps a sheet of every
// preset in memory (46 stills of 1080 x 1080 are 215 MB).
constexpr int kStillReduction = 3;
// Checked only for a sheet with --size: the shorter side must reach 64 and the longer stay within
// 1080, so 1080x64 passes and 63x500 does not.
constexpr int kMinStillSide = 64, kMaxStillSide = 1080;
// A sheet's range ends with the file, so a --dur longer than a film could hold asks for no more
// than the rest of the file: it is cut to a day before the film's checks see it.
constexpr double kLongestSheetRange = 24.0 * 3600.0;

// Builds the refused Parsed that each check below returns at once, with the status that tells help
// from a usage error.
Parsed fail(ArgumentStatus status, juce::String message)
{
    return tools::refused<Options>(status, std::move(message));
}

// Factory names in the order of kPresets, then, only when the user folder lists any, "; yours: "
// and theirs, e.g. "a, b; yours: c". It ends the message for a name no preset has.
juce::String presetNames()
{
    juce::StringArray names;
    for (const auto& row : kPresets)
        names.add(row.name);
    juce::StringArray yours;
    for (const auto& file : listPresetFiles(userPresetFolder()))
        yours.add(file.name);
    return names.joinIntoString(", ") +
           (yours.isEmpty() ? juce::String() : "; yours: " + yours.joinIntoString(", "));
}

// A user preset: a preset file's path, or a name the app lists under YOURS. Empty `why` and no
// look when there is none of that name.
std::optional<PresetLook> userPreset(const juce::String& name, juce::String& why)
{
    // A "/" makes the name a path, read directly and never looked up among the user's presets; a
    // file that fails to read puts the path and its error in `why`.
    if (name.containsChar('/'))
    {
        const auto read = readPresetFile(fileFromArgument(name));
        if (read.error.isNotEmpty())
        {
            why = name + ": " + read.error;
            return std::nullopt;
        }
        return read.look;
    }
    // The first listed file with exactly this name decides: if it fails to read, the search stops
    // with its error rather than trying another.
    for (const auto& file : listPresetFiles(userPresetFolder()))
        if (file.name == name)
        {
            const auto read = readPresetFile(file.file);
            if (read.error.isEmpty())
                return read.look;
            why = "preset \"" + name + "\": " + read.error;
            return std::nullopt;
        }
    // Nothing of that name: `why` is left as the caller passed it, empty from parseArguments,
    // which then lists the presets.
    return std::nullopt;
}
} // namespace

const char* usageText()
{
    return "usage: lirn-render --input FILE --out FILM.mp4|FILM.mov [--start S] [--dur S] [--fps "
           "N]\n"
           "                   [--film 1|2|3] [--size WxH] [--bpm B] [--beat0 S] [--tiles ID,...]\n"
           "                   [--layout N] [--palette N] [--preset NAME] [--title T] [--artist "
           "A]\n"
           "                   [--artwork IMAGE] [--artwork-alpha A] [--template N] [--mark 0|1]\n"
           "                   [--jobs N | --part K/N]\n"
           "       lirn-render --join --out FILM.mp4|FILM.mov PART.mov...\n"
           "       lirn-render --input FILE --sheet SHEET.png [--preset all | --preset NAME |\n"
           "                   --tiles ID,...] [--start S] [--dur S] [--film 1|2|3] [--size WxH]\n"
           "                   [--layout N] [--palette N] [--bpm B] [--beat0 S]\n"
           "  films a range of an audio file headless, frame by frame, as fast as the machine\n"
           "  draws (measured at 1080x1920 on two cores without a graphics card: about 1.8 x\n"
           "  real time with one tile, 1.3 x with nine).\n"
           "  defaults: start 0, 15 seconds, 30 fps (10 to 60), film 1 (1080x1920; 2 1080x1080,\n"
           "  3 1920x1080), --size 64 to 4096 each, tiles 1, palette 0; \".mp4\" has AAC audio,\n"
           "  \".mov\" 16-bit PCM.\n"
           "  --template: 0 none, 1 cover card, 2 bottom strip (the default with a title, artist\n"
           "  or artwork), 3 title only; the tiles keep clear of its band. --artwork-alpha 0 to "
           "1.\n"
           "  a long film is made in parts side by side, one per core (--jobs N chooses how "
           "many);\n"
           "  --part K/N makes only the K-th of N parts (a \".mov\"), on this machine or another,\n"
           "  and --join puts the parts of one film together, frames and sound as one run\n"
           "  makes them.\n"
           "  --sheet draws stills on a contact sheet instead: with --preset all one of every\n"
           "  factory preset at --start (default: the middle of the file), otherwise twelve\n"
           "  moments over the range (default: the whole file); each still a third of the film's\n"
           "  size, or --size (64 to 1080 each).\n"
           "  --preset takes a factory preset, a preset of yours by the name the app lists\n"
           "  under YOURS, or a preset file's path (with a \"/\"); --preset list prints the\n"
           "  factory presets' names.\n";
}

namespace
{
// "--join --out FILM PART...": the parts are every argument that is not an option.
Parsed parseJoin(const juce::StringArray& args)
{
    Parsed p;
    Options& o = p.options;
    // "--join" may stand anywhere and is skipped. "--out" takes the next argument, a later one
    // replacing an earlier. Any other argument starting with "-" is refused, and the rest are
    // parts in the order given.
    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--join")
            continue;
        if (args[i] == "--out")
        {
            // An --out at the very end has no value to take.
            if (i + 1 >= args.size())
                return fail(ArgumentStatus::usage, "--out needs a value");
            o.film.out = args[++i];
        }
        else if (args[i].startsWith("-"))
            return fail(ArgumentStatus::usage,
                        "--join takes --out FILM and the parts, not " + args[i]);
        else
            o.joinParts.add(args[i]);
    }
    if (o.film.out.isEmpty() || o.joinParts.isEmpty())
        return fail(ArgumentStatus::usage, "--join needs --out FILM and the parts to join");
    // The ending of --out alone picks the container, so the joined film can be either kind.
    const auto container = lirnfilm::filmContainer(o.film.out.toStdString());
    if (container == lirnfilm::FilmContainer::none)
        return fail(ArgumentStatus::usage, "--out must end in .mp4 or .mov");
    o.mp4 = container == lirnfilm::FilmContainer::mp4;
    return p;
}

// "K/N" with 1 <= K <= N.
bool parsePart(const juce::String& text, int& index, int& count)
{
    // Digits and "/" only, with something before the first "/": "2/4" gives part 2 of 4, while
    // "0/3", "5/4", "/3" and "-1/2" are refused. index and count may be written even when it
    // refuses.
    return text.containsOnly("0123456789/") && text.indexOfChar('/') > 0 &&
           parseInteger(text.upToFirstOccurrenceOf("/", false, false), index) &&
           parseInteger(text.fromFirstOccurrenceOf("/", false, false), count) && count >= 1 &&
           index >= 1 && index <= count;
}
} // namespace

Parsed parseArguments(const juce::StringArray& args)
{
    // Any option other than --out, before or after "--join", is then refused by parseJoin, so a
    // film's options cannot ride along.
    if (args.contains("--join"))
        return parseJoin(args);
    Parsed p;
    Options& o = p.options;
    o.arguments = args;
    OfflineRequest request;
    // Held as text until the run is known, since a sheet bounds --size differently and the look is
    // resolved after all options are read. -1 marks a --layout or --palette not given.
    juce::String tiles, size, preset;
    int layout = -1, palette = -1;
    // Each option's name, repeats included; the checks after the loop only ask whether a name
    // appears, while a repeated option's last value wins.
    juce::StringArray given;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        if (a == "-h" || a == "--help")
            return fail(ArgumentStatus::help, {});
        static const juce::StringArray withValue {
            "--input",   "--out",      "--sheet", "--start",        "--dur",     "--fps",
            "--film",    "--size",     "--bpm",   "--beat0",        "--tiles",   "--layout",
            "--palette", "--preset",   "--title", "--artist",       "--artwork", "--jobs",
            "--part",    "--template", "--mark",  "--artwork-alpha"
        };
        // A stray value, one not taken by the option before it, lands here too and is refused as
        // unknown.
        if (! withValue.contains(a))
            return fail(ArgumentStatus::usage, "unknown argument \"" + a + "\"");
        if (i + 1 >= args.size())
            return fail(ArgumentStatus::usage, a + " needs a value");
        given.add(a);
        // The next argument is the value whatever it looks like, so "--start -2" reads -2.
        const auto v = args[++i];
        double number = 0.0;
        int whole = 0;
        if (a == "--input")
            request.input = v;
        else if (a == "--out")
            request.out = v;
        else if (a == "--sheet")
            o.sheet = v;
        else if (a == "--tiles")
            tiles = v;
        else if (a == "--size")
            size = v;
        else if (a == "--preset" && v == "list")
        {
            // Returns at once: arguments after it are not read, and --input and --out are not
            // required.
            p.options.listPresets = true;
            return p;
        }
        else if (a == "--preset")
            preset = v;
        else if (a == "--title")
            o.title = v;
        else if (a == "--artist")
            o.artist = v;
        else if (a == "--artwork")
            o.artwork = v;
        else if (a == "--part")
        {
            // parsePart writes straight into partIndex and partCount; partCount above zero is what
            // marks a part run below.
            if (! parsePart(v, o.partIndex, o.partCount))
                return fail(ArgumentStatus::usage, "--part needs K/N, a part K of N from 1 to N");
        }
        else if (a == "--jobs")
        {
            if (! parseInteger(v, o.jobs) || o.jobs < 1)
                return fail(ArgumentStatus::usage, "--jobs needs a whole number from 1 up");
        }
        else if (a == "--template")
        {
            if (! parseInteger(v, o.templateIndex) || o.templateIndex < 0 || o.templateIndex > 3)
                return fail(ArgumentStatus::usage, "--template must be 0 to 3");
        }
        else if (a == "--mark")
        {
            if (v != "0" && v != "1")
                return fail(ArgumentStatus::usage, "--mark must be 0 or 1");
            o.showMark = v == "1";
        }
        else if (a == "--artwork-alpha")
        {
            if (! parseNumber(v, number) || number < 0.0 || number > 1.0)
                return fail(ArgumentStatus::usage, "--artwork-alpha must be 0 to 1");
            o.artworkAlpha = static_cast<float>(number);
        }
        else if (a == "--start" || a == "--dur" || a == "--bpm" || a == "--beat0")
        {
            // No range is checked here; the nested conditional picks which of the four fields
            // takes the number.
            if (! parseNumber(v, number))
                return fail(ArgumentStatus::usage, a + " needs a number");
            (a == "--start"
                 ? request.start
                 : (a == "--dur" ? request.dur : (a == "--bpm" ? request.bpm : request.beat0))) =
                number;
        }
        else
        {
            // By elimination the option is --fps, --film, --layout or --palette, and the last
            // branch of the conditional is --palette.
            if (! parseInteger(v, whole))
                return fail(ArgumentStatus::usage, a + " needs a whole number");
            (a == "--fps" ? request.fps
                          : (a == "--film" ? request.film : (a == "--layout" ? layout : palette))) =
                whole;
        }
    }
    // Recorded because a sheet's defaults, the middle of the file or the whole of it, apply only
    // when these were not given.
    o.startGiven = given.contains("--start");
    o.durGiven = given.contains("--dur");
    o.everyPreset = preset == "all";

    // Sheet mode follows from --sheet being given; an empty value then fails the .png check below.
    const bool sheet = given.contains("--sheet");
    if (request.input.isEmpty() || (request.out.isEmpty() && ! sheet))
        return fail(ArgumentStatus::usage, "--input and --out (or --sheet) are required");
    if (sheet)
    {
        if (given.contains("--out"))
            return fail(ArgumentStatus::usage, "give --out for a film or --sheet, not both");
        if (! o.sheet.endsWithIgnoreCase(".png"))
            return fail(ArgumentStatus::usage, "--sheet must end in .png");
        // Refuses the first film-only option found in the order of kFilmOnly, not the order on the
        // line.
        for (const auto* filmOnly : kFilmOnly)
            if (given.contains(filmOnly))
                return fail(ArgumentStatus::usage,
                            juce::String(filmOnly) + " belongs to films, not to --sheet");
        if (o.everyPreset)
            for (const auto* own : kEveryPresetsOwn)
                if (given.contains(own))
                    return fail(ArgumentStatus::usage,
                                juce::String(own) + " does not go with --preset all");
    }
    else
    {
        if (o.everyPreset)
            return fail(ArgumentStatus::usage, "--preset all needs --sheet SHEET.png");
        const auto container = lirnfilm::filmContainer(request.out.toStdString());
        if (container == lirnfilm::FilmContainer::none)
            return fail(ArgumentStatus::usage, "--out must end in .mp4 or .mov");
        o.mp4 = container == lirnfilm::FilmContainer::mp4;
        // partCount is above zero only when --part was given.
        if (o.partCount > 0 && o.mp4)
            return fail(ArgumentStatus::usage,
                        "a part is a QuickTime file: --out must end in .mov");
        if (o.partCount > 0 && given.contains("--jobs"))
            return fail(ArgumentStatus::usage, "give --part or --jobs, not both");
    }
    if (sheet && (given.contains("--part") || given.contains("--jobs")))
        return fail(ArgumentStatus::usage, "--part and --jobs belong to films, not to --sheet");

    if (size.isNotEmpty())
    {
        int w = 0, h = 0;
        // For a film the sides are not bounded here; for a sheet they are each still's, not the
        // sheet's.
        if (! parseSize(size, w, h))
            return fail(ArgumentStatus::usage, "bad size \"" + size + "\" (WxH)");
        if (sheet && (std::min(w, h) < kMinStillSide || std::max(w, h) > kMaxStillSide))
            return fail(ArgumentStatus::usage,
                        "a sheet's --size is each still's, 64 to 1080 a side");
        // A given size goes straight into the request, so a sheet's still keeps it and is not
        // reduced below.
        request.width = w;
        request.height = h;
    }
    // E.g. --dur 100000 with --sheet becomes 86400 s; a film's --dur is left as given.
    if (sheet)
        request.dur = std::min(request.dur, kLongestSheetRange);
    juce::String why;
    // Fills o.film from the request, or says in `why` what is wrong with it.
    if (! checkOfflineRequest(request, o.film, why))
        return fail(ArgumentStatus::usage, why);
    if (o.partCount > 0)
    {
        // Narrows the film to the frames of this part alone; no range means the film is too short
        // to split that many ways.
        const auto range =
            lirnfilm::partRange(o.film.totalFrames, o.film.fps, o.partIndex, o.partCount);
        if (! range)
            return fail(ArgumentStatus::usage,
                        "the film is too short for " + juce::String(o.partCount) +
                            " parts: a part holds at least " +
                            juce::String(lirnfilm::runFrames(o.film.fps) / o.film.fps) +
                            " seconds");
        o.film.firstFrame = static_cast<int>(range->first);
        o.film.endFrame = static_cast<int>(range->end);
    }
    if (sheet && size.isEmpty())
    {
        // Each side is a third of the film's, rounded down to even: 1080x1920 gives 360x640, and a
        // 1000 side gives 332 (1000/3 = 333, halved 166, doubled 332).
        o.film.width = o.film.width / kStillReduction / 2 * 2;
        o.film.height = o.film.height / kStillReduction / 2 * 2;
    }

    // An empty name is a name like any other: one no preset has.
    if (given.contains("--preset") && ! o.everyPreset)
    {
        // The factory table is searched first, through presetAlias, so a factory name wins over a
        // user preset of the same name.
        if (const int index = findPreset(presetAlias(preset).toRawUTF8()); index >= 0)
        {
            const auto& row = kPresets[index];
            // presetName is set only for a factory preset; a user preset leaves it empty, and a
            // sheet's header then names the tiles and layout.
            o.presetName = row.name;
            o.layout = row.layout;
            o.palette = row.palette;
            // Only as many tile ids as the preset's layout holds are copied from the row;
            // clampLayoutIndex keeps the lookup inside kLayouts.
            o.tiles.assign(row.tiles, row.tiles + kLayouts[clampLayoutIndex(row.layout)].count);
        }
        else
        {
            juce::String why;
            const auto look = userPreset(preset, why);
            // `why` is empty only when nothing had the name; a preset that failed to read reports
            // its error instead of the list.
            if (! look)
                return fail(ArgumentStatus::usage,
                            why.isNotEmpty() ? why
                                             : "no preset \"" + preset +
                                                   "\"; the presets are: " + presetNames());
            o.layout = look->layout;
            o.palette = look->palette;
            o.tiles = look->tiles;
            o.settings = look->settings;
        }
    }
    // --tiles overrides a preset's tiles, takes the layout made for that many tiles, and clears
    // presetName so the look is named by its tiles. On refusal `bad` carries the message.
    if (tiles.isNotEmpty())
    {
        if (juce::String bad; ! parseTileIds(tiles, o.tiles, bad))
            return fail(ArgumentStatus::usage, bad);
        o.layout = layoutForTileCount(static_cast<int>(o.tiles.size()));
        o.presetName = {};
    }
    else if (! given.contains("--preset"))
        o.layout = layoutForTileCount(static_cast<int>(o.tiles.size()));
    // --layout comes last and overrides a preset's or the tiles' layout. The range is checked here
    // because -1 stood for not given.
    if (layout != -1)
    {
        if (layout < 0 || layout >= kNumLayouts)
            return fail(ArgumentStatus::usage,
                        "--layout must be 0 to " + juce::String(kNumLayouts - 1));
        o.layout = layout;
        o.presetName = {};
    }
    // --palette keeps presetName: a sheet's header names the palette beside the preset anyway.
    if (palette != -1)
    {
        if (palette < 0 || palette >= kNumPalettes)
            return fail(ArgumentStatus::usage,
                        "--palette must be 0 to " + juce::String(kNumPalettes - 1));
        o.palette = palette;
    }
    return p;
}

} // namespace lirn::render
