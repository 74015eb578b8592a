/*
 * Turns a tool's command line into strings and typed values. Each number parser trims the text and
 * refuses any character outside a small set. It then lets strtod or strtoll read the text and
 * requires that the whole text was read with no range error. parseSize and parseTileIds build on
 * parseInteger. answerHelpOrUsage returns -1 for any status but help and usage, so the caller goes
 * on.
 */
#include "ToolArguments.h"

#include "Contents.h"
#include "ExitStatus.h"
#include "Layouts.h"
#include "OutsideText.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lirn::tools
{
namespace
{
// The id that leaves a tile empty.
constexpr int kEmptyTile = -1;

// A visual's or a meter's own id, or the empty tile: not the fallback an unknown id would show.
bool namesContent(int id)
{
    const auto& contents = allContents();
    return id == kEmptyTile || contents.visuals.find(id) != nullptr ||
           contents.meters.find(id) != nullptr;
}
} // namespace

juce::StringArray argumentsOf(int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(outsideText(argv[i]));
    return args;
}

int answerHelpOrUsage(const char* tool, ArgumentStatus status, const juce::String& message,
                      const char* usage)
{
    if (status == ArgumentStatus::help)
    {
        std::fputs(usage, stdout);
        return 0;
    }
    if (status == ArgumentStatus::usage)
    {
        std::fprintf(stderr, "%s: %s\n%s", tool, printable(message).toRawUTF8(), usage);
        return kExitUsage;
    }
    return -1;
}

bool parseNumber(const juce::String& text, double& value)
{
    const auto s = text.trim().toStdString();
    // The character check refuses texts strtod would otherwise accept, such as "inf", "nan" or
    // hex. "0.2-5" passes it but fails below, because strtod stops at the second '-' and end falls
    // short of the text's end.
    if (s.empty() || ! juce::String(s).containsOnly("0123456789.-+eE"))
        return false;
    char* end = nullptr;
    // errno is cleared first because strtod sets it only on error, so a stale value would refuse a
    // good number.
    errno = 0;
    value = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && errno == 0 && std::isfinite(value);
}

bool parseInteger(const juce::String& text, int& value)
{
    const auto s = text.trim().toStdString();
    if (s.empty() || ! juce::String(s).containsOnly("0123456789-+"))
        return false;
    char* end = nullptr;
    errno = 0;
    // Read as long long, so 3000000000 is parsed and then refused by the int range check instead
    // of wrapping.
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (end != s.c_str() + s.size() || errno != 0 || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool parseSize(const juce::String& text, int& width, int& height)
{
    // With no 'x' the first part is the whole text and the second is empty, so "640" fails on the
    // empty height.
    return parseInteger(text.upToFirstOccurrenceOf("x", false, true), width) &&
           parseInteger(text.fromFirstOccurrenceOf("x", false, true), height);
}

bool parseTileIds(const juce::String& text, std::vector<int>& ids, juce::String& error)
{
    ids.clear();
    // An empty token, as in "1,,2", fails parseInteger and is reported as a bad id.
    for (const auto& token : juce::StringArray::fromTokens(text, ",", ""))
    {
        int id = 0;
        if (! parseInteger(token, id) || ! namesContent(id))
        {
            error = "bad tile id \"" + token.trim() + "\"";
            return false;
        }
        ids.push_back(id);
    }
    // Empty text gives no tokens, so it is refused here rather than in the loop.
    if (ids.empty() || ids.size() > static_cast<size_t>(kMaxTiles))
    {
        error = "give 1 to 9 tile ids";
        return false;
    }
    return true;
}

} // namespace lirn::tools
