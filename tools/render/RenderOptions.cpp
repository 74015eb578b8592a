#include "RenderOptions.h"

#include "Layouts.h"
#include "OutputTarget.h"
#include "Palettes.h"
#include "PresetTable.h"

namespace lirn::render
{
namespace
{
using tools::ArgumentStatus;
using tools::parseInteger;
using tools::parseNumber;
using tools::parseSize;
using tools::parseTileIds;

Parsed fail(ArgumentStatus status, juce::String message)
{
    return tools::refused<Options>(status, std::move(message));
}
} // namespace

const char* usageText()
{
    return "usage: lirn-render --input FILE --out FILM.mp4|FILM.mov [--start S] [--dur S] [--fps "
           "N]\n"
           "                   [--film 1|2|3] [--size WxH] [--bpm B] [--beat0 S] [--tiles ID,...]\n"
           "                   [--layout N] [--palette N] [--preset NAME] [--title T] [--artist "
           "A]\n"
           "                   [--artwork IMAGE]\n"
           "  films a range of an audio file headless, frame by frame, as fast as the machine\n"
           "  draws (about 0.7 x real time at 1080x1920 on two cores without a graphics card).\n"
           "  defaults: start 0, 15 seconds, 30 fps (10 to 60), film 1 (1080x1920; 2 1080x1080,\n"
           "  3 1920x1080), --size 64 to 4096 each, tiles 1, palette 0; \".mp4\" has AAC audio,\n"
           "  \".mov\" 16-bit PCM.\n";
}

Parsed parseArguments(const juce::StringArray& args)
{
    Parsed p;
    Options& o = p.options;
    OfflineRequest request;
    juce::String tiles, size, preset;
    int layout = -1, palette = -1;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        if (a == "-h" || a == "--help")
            return fail(ArgumentStatus::help, {});
        static const juce::StringArray withValue { "--input",  "--out",   "--start",  "--dur",
                                                   "--fps",    "--film",  "--size",   "--bpm",
                                                   "--beat0",  "--tiles", "--layout", "--palette",
                                                   "--preset", "--title", "--artist", "--artwork" };
        if (! withValue.contains(a))
            return fail(ArgumentStatus::usage, "unknown argument \"" + a + "\"");
        if (i + 1 >= args.size())
            return fail(ArgumentStatus::usage, a + " needs a value");
        const auto v = args[++i];
        double number = 0.0;
        int whole = 0;
        if (a == "--input")
            request.input = v;
        else if (a == "--out")
            request.out = v;
        else if (a == "--tiles")
            tiles = v;
        else if (a == "--size")
            size = v;
        else if (a == "--preset")
            preset = v;
        else if (a == "--title")
            o.title = v;
        else if (a == "--artist")
            o.artist = v;
        else if (a == "--artwork")
            o.artwork = v;
        else if (a == "--start" || a == "--dur" || a == "--bpm" || a == "--beat0")
        {
            if (! parseNumber(v, number))
                return fail(ArgumentStatus::usage, a + " needs a number");
            (a == "--start"
                 ? request.start
                 : (a == "--dur" ? request.dur : (a == "--bpm" ? request.bpm : request.beat0))) =
                number;
        }
        else
        {
            if (! parseInteger(v, whole))
                return fail(ArgumentStatus::usage, a + " needs a whole number");
            (a == "--fps" ? request.fps
                          : (a == "--film" ? request.film : (a == "--layout" ? layout : palette))) =
                whole;
        }
    }

    if (request.input.isEmpty() || request.out.isEmpty())
        return fail(ArgumentStatus::usage, "--input and --out are required");
    const auto container = lirnfilm::filmContainer(request.out.toStdString());
    if (container == lirnfilm::FilmContainer::none)
        return fail(ArgumentStatus::usage, "--out must end in .mp4 or .mov");
    o.mp4 = container == lirnfilm::FilmContainer::mp4;

    if (size.isNotEmpty())
    {
        int w = 0, h = 0;
        if (! parseSize(size, w, h))
            return fail(ArgumentStatus::usage, "bad size \"" + size + "\" (WxH)");
        request.width = w;
        request.height = h;
    }
    juce::String why;
    if (! checkOfflineRequest(request, o.film, why))
        return fail(ArgumentStatus::usage, why);

    if (preset.isNotEmpty())
    {
        const int index = findPreset(presetAlias(preset).toRawUTF8());
        if (index < 0)
            return fail(ArgumentStatus::usage, "no preset \"" + preset + "\"");
        const auto& row = kPresets[index];
        o.layout = row.layout;
        o.palette = row.palette;
        o.tiles.assign(row.tiles, row.tiles + kLayouts[clampLayoutIndex(row.layout)].count);
    }
    if (tiles.isNotEmpty())
    {
        if (juce::String why; ! parseTileIds(tiles, o.tiles, why))
            return fail(ArgumentStatus::usage, why);
        o.layout = layoutForTileCount(static_cast<int>(o.tiles.size()));
    }
    else if (preset.isEmpty())
        o.layout = layoutForTileCount(static_cast<int>(o.tiles.size()));
    if (layout != -1)
    {
        if (layout < 0 || layout >= kNumLayouts)
            return fail(ArgumentStatus::usage,
                        "--layout must be 0 to " + juce::String(kNumLayouts - 1));
        o.layout = layout;
    }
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
