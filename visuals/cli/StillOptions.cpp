/*
 * Turns the lirn-still command line into an Options value inside a Parsed result, or into a help,
 * usage or bad-value outcome with a message. parseArguments first walks the arguments, storing
 * strings and converting numbers with parseNumber and parseInteger. It then checks rules that span
 * several options, resolves tile ids against allContents through parseTileIds, picks a layout from
 * the tile count when none was given, and parses the size last. Every early exit goes through
 * fail, so a failed Parsed carries default options.
 */
#include "StillOptions.h"

#include "Contents.h"
#include "Layouts.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace lirn::still
{
namespace
{
constexpr int kMaxSide = 8192;
constexpr double kMaxSeconds = 3600.0;
// The id that leaves a tile empty.
constexpr int kEmptyTile = -1;

// A visual's or a meter's own id, or the empty tile: not the fallback an unknown id would show.
bool namesContent(int id)
{
    // Only -1 or an id found among the visuals or the meters passes.
    const auto& contents = allContents();
    return id == kEmptyTile || contents.visuals.find(id) != nullptr ||
           contents.meters.find(id) != nullptr;
}

Parsed fail(Parsed::Status status, juce::String message)
{
    Parsed p;
    p.status = status;
    p.message = std::move(message);
    return p;
}
} // namespace

bool parseNumber(const juce::String& text, double& value)
{
    // The character check keeps strtod away from forms it would otherwise take, such as "inf",
    // "nan" or hex "0x1p3".
    const auto s = text.trim().toStdString();
    if (s.empty() || ! juce::String(s).containsOnly("0123456789.-+eE"))
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(s.c_str(), &end);
    // The end check rejects trailing text: for "0.2-5", strtod stops at the "-". ERANGE rejects
    // overflow such as "1e999".
    return end == s.c_str() + s.size() && errno == 0 && std::isfinite(value);
}

bool parseInteger(const juce::String& text, int& value)
{
    const auto s = text.trim().toStdString();
    if (s.empty() || ! juce::String(s).containsOnly("0123456789-+"))
        return false;
    char* end = nullptr;
    errno = 0;
    // strtoll reads into long long, so "3000000000" parses but fails the int range check instead
    // of wrapping. A leading "+" is accepted, and a trailing "5-" fails the end check.
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (end != s.c_str() + s.size() || errno != 0 || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool parseTileIds(const juce::String& text, std::vector<int>& ids, juce::String& error)
{
    // The vector is cleared first, so after a failure it may hold the ids read before the bad
    // token.
    ids.clear();
    for (const auto& token : juce::StringArray::fromTokens(text, ",", ""))
    {
        int id = 0;
        // An empty token, such as one after a trailing comma, fails parseInteger because it is
        // empty after trimming.
        if (! parseInteger(token, id) || ! namesContent(id))
        {
            error = "bad tile id \"" + token.trim() + "\"";
            return false;
        }
        ids.push_back(id);
    }
    // The count is checked only after every token is read, so a bad id is reported before a wrong
    // count. Empty text yields no tokens and ends here.
    if (ids.empty() || ids.size() > static_cast<size_t>(kMaxTiles))
    {
        error = "give 1 to 9 tile ids";
        return false;
    }
    return true;
}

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
        // Help wins only when every argument before it was valid.
        if (a == "-h" || a == "--help")
            return fail(Parsed::Status::help, {});
        static const juce::StringArray withValue { "--input",   "--signal", "--tiles",   "--layout",
                                                   "--palette", "--size",   "--seconds", "--fps",
                                                   "--every",   "--dir",    "--out" };
        if (! withValue.contains(a))
            return fail(Parsed::Status::usage, "unknown argument \"" + a + "\"");
        if (i + 1 >= args.size())
            return fail(Parsed::Status::usage, a + " needs a value");
        // The next argument is always taken as the value, even one starting with "--". A repeated
        // option overwrites the earlier value.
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
                return fail(Parsed::Status::usage, "--seconds needs a number");
        }
        else
        {
            // The four integer options share one parse; the final else is --every.
            int n = 0;
            if (! parseInteger(v, n))
                return fail(Parsed::Status::usage, a + " needs a whole number");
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

    // The checks that span options run after the loop, so the order of arguments does not matter.
    if (o.input.isEmpty() == o.signal.isEmpty())
        return fail(Parsed::Status::usage, "give exactly one of --input and --signal");
    if (tiles.isEmpty() || o.out.isEmpty())
        return fail(Parsed::Status::usage, "--tiles and --out are required");
    // --dir needs --every above 0, and --every above 0 needs --dir. A negative --every with no
    // --dir passes this check and is caught below.
    if ((o.every > 0) != o.dir.isNotEmpty())
        return fail(Parsed::Status::usage, "--every and --dir go together");
    if (o.layout != -1 && (o.layout < 0 || o.layout >= kNumLayouts))
        return fail(Parsed::Status::usage,
                    "--layout must be 0 to " + juce::String(kNumLayouts - 1));
    if (o.palette < 0 || o.palette > 13)
        return fail(Parsed::Status::usage, "--palette must be 0 to 13");
    if (o.fps < 1 || o.fps > 240)
        return fail(Parsed::Status::usage, "--fps must be 1 to 240");
    if (o.every < 0)
        return fail(Parsed::Status::usage, "--every must be 1 or more");
    if (! (o.seconds > 0.0 && o.seconds <= kMaxSeconds))
        return fail(Parsed::Status::usage, "--seconds must be above 0 and at most 3600");

    // Tile ids come after the usage checks and fail as badValue rather than usage.
    if (juce::String why; ! parseTileIds(tiles, o.tiles, why))
        return fail(Parsed::Status::badValue, why);
    if (o.layout == -1)
        o.layout = layoutForTileCount(static_cast<int>(o.tiles.size()));

    if (size.isNotEmpty())
    {
        int w = 0, h = 0;
        // The third argument is ignoreCase, so "800X600" also splits. "800" has no "x", which
        // leaves an empty height that fails. "800x600x2" fails on "600x2".
        if (! parseInteger(size.upToFirstOccurrenceOf("x", false, true), w) ||
            ! parseInteger(size.fromFirstOccurrenceOf("x", false, true), h) || w < 16 || h < 16 ||
            w > kMaxSide || h > kMaxSide)
            return fail(Parsed::Status::badValue,
                        "bad size \"" + size + "\" (WxH, 16 to 8192 each)");
        // Without --size, the 1100x680 defaults from Options stay.
        o.width = w;
        o.height = h;
    }
    return p;
}

} // namespace lirn::still
