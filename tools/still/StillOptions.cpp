/*
 * Turns lirn-still's command line into Options. Every flag takes the next argument as its value,
 * and a help flag returns at once when it is reached. Once all arguments are read, the
 * combinations and ranges are checked. The tile list and the size are parsed last. Problems with
 * the shape of the command line are reported as usage errors, while a tile list or size that
 * cannot be used is reported as a bad value.
 */
#include "StillOptions.h"

#include "Layouts.h"

namespace lirn::still
{
namespace
{
// Largest width or height accepted by --size.
constexpr int kMaxSide = 8192;
// Longest --seconds accepted, one hour.
constexpr double kMaxSeconds = 3600.0;

using tools::ArgumentStatus;
using tools::parseInteger;
using tools::parseNumber;
using tools::parseSize;
using tools::parseTileIds;

// Wraps a refusal of the given status and message.
Parsed fail(ArgumentStatus status, juce::String message)
{
    return tools::refused<Options>(status, std::move(message));
}
} // namespace

const char* usageText()
{
    return "usage: lirn-still (--input FILE | --signal sine:HZ:DBFS | pink:DBFS | sweep:DBFS | "
           "silence)\n"
           "                  --tiles ID,ID,... [--layout N] [--palette N] [--size WxH] [--seconds "
           "S]\n"
           "                  [--fps N] [--every N --dir FOLDER] --out FILE.png\n"
           "  feeds the audio through the analyzer frame by frame, renders the tiles headless and\n"
           "  writes the last frame (and every N-th frame into FOLDER) as PNG.\n"
           "  defaults: layout from the number of tiles, palette 0, size 1100x680, 3 seconds, 60 "
           "fps\n";
}

Parsed parseArguments(const juce::StringArray& args)
{
    Parsed p;
    Options& o = p.options;
    juce::String tiles, size;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Help is answered only if no earlier argument was refused, since the loop stops at the
        // first problem.
        if (a == "-h" || a == "--help")
            return fail(ArgumentStatus::help, {});
        static const juce::StringArray withValue { "--input",   "--signal", "--tiles",   "--layout",
                                                   "--palette", "--size",   "--seconds", "--fps",
                                                   "--every",   "--dir",    "--out" };
        // Every recognised flag takes a value, so any argument outside this list is refused,
        // including a stray value.
        if (! withValue.contains(a))
            return fail(ArgumentStatus::usage, "unknown argument \"" + a + "\"");
        if (i + 1 >= args.size())
            return fail(ArgumentStatus::usage, a + " needs a value");
        // Advances past the value, so the loop resumes at the next flag.
        const auto v = args[++i];
        if (a == "--input")
            o.input = v;
        else if (a == "--signal")
            o.signal = v;
        else if (a == "--tiles")
            tiles = v;
        else if (a == "--size")
            size = v;
        else if (a == "--dir")
            o.dir = v;
        else if (a == "--out")
            o.out = v;
        else if (a == "--seconds")
        {
            if (! parseNumber(v, o.seconds))
                return fail(ArgumentStatus::usage, "--seconds needs a number");
        }
        else
        {
            // The remaining flags, --layout, --palette, --fps and --every, all take whole numbers.
            int n = 0;
            if (! parseInteger(v, n))
                return fail(ArgumentStatus::usage, a + " needs a whole number");
            if (a == "--layout")
                o.layout = n;
            else if (a == "--palette")
                o.palette = n;
            else if (a == "--fps")
                o.fps = n;
            else
                o.every = n;
        }
    }

    // Equal emptiness means both were given or neither was.
    if (o.input.isEmpty() == o.signal.isEmpty())
        return fail(ArgumentStatus::usage, "give exactly one of --input and --signal");
    if (tiles.isEmpty() || o.out.isEmpty())
        return fail(ArgumentStatus::usage, "--tiles and --out are required");
    // --every above 0 and a non-empty --dir must come together.
    if ((o.every > 0) != o.dir.isNotEmpty())
        return fail(ArgumentStatus::usage, "--every and --dir go together");
    // -1, the default, means the layout is chosen after the tiles are parsed.
    if (o.layout != -1 && (o.layout < 0 || o.layout >= kNumLayouts))
        return fail(ArgumentStatus::usage,
                    "--layout must be 0 to " + juce::String(kNumLayouts - 1));
    if (o.palette < 0 || o.palette > 13)
        return fail(ArgumentStatus::usage, "--palette must be 0 to 13");
    if (o.fps < 1 || o.fps > 240)
        return fail(ArgumentStatus::usage, "--fps must be 1 to 240");
    if (o.every < 0)
        return fail(ArgumentStatus::usage, "--every must be 1 or more");
    // Written as a negation so a value that fails every comparison, such as NaN, is refused.
    if (! (o.seconds > 0.0 && o.seconds <= kMaxSeconds))
        return fail(ArgumentStatus::usage, "--seconds must be above 0 and at most 3600");

    // Parsed only after every flag is read, so a malformed tile list is reported as a bad value
    // rather than a usage error.
    if (juce::String why; ! parseTileIds(tiles, o.tiles, why))
        return fail(ArgumentStatus::badValue, why);
    // Layout picked from the number of parsed tiles when none was given.
    if (o.layout == -1)
        o.layout = layoutForTileCount(static_cast<int>(o.tiles.size()));

    if (size.isNotEmpty())
    {
        int w = 0, h = 0;
        // Each side must be from 16 to 8192 pixels; without --size the 1100x680 default stands.
        if (! parseSize(size, w, h) || w < 16 || h < 16 || w > kMaxSide || h > kMaxSide)
            return fail(ArgumentStatus::badValue,
                        "bad size \"" + size + "\" (WxH, 16 to 8192 each)");
        o.width = w;
        o.height = h;
    }
    return p;
}

} // namespace lirn::still
