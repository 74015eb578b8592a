#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace lirn::tools
{

/** How reading a command line ended: usage errors exit 64 with the usage, bad values 2. */
enum class ArgumentStatus
{
    ok,
    help,
    usage,
    badValue
};

/** The outcome of reading a command line: the options, or why there are none. */
template <typename Options> struct Parsed
{
    ArgumentStatus status = ArgumentStatus::ok;
    juce::String message;
    Options options;
};

template <typename Options> Parsed<Options> refused(ArgumentStatus status, juce::String message)
{
    Parsed<Options> p;
    p.status = status;
    p.message = std::move(message);
    return p;
}

/** The arguments after the program's name, each byte kept (see outsideText): a name that is not
    UTF-8 still opens its file. */
juce::StringArray argumentsOf(int argc, char* argv[]);

/** Answers help (the usage on standard output, exit 0) and a command line that cannot be read
    ("TOOL: MESSAGE" and the usage on standard error, exit 64); -1 when the tool goes on. */
int answerHelpOrUsage(const char* tool, ArgumentStatus status, const juce::String& message,
                      const char* usage);

/** A decimal number such as "-18" or "0.5", the whole text; false for anything else
    ("0.2-5", "--5", infinities). */
bool parseNumber(const juce::String& text, double& value);

/** A whole number that fits an int, the whole text; false for anything else. */
bool parseInteger(const juce::String& text, int& value);

/** "WxH" as two whole numbers; false for anything else. The limits are the caller's. */
bool parseSize(const juce::String& text, int& width, int& height);

/** 1 to 9 comma-separated tile ids, each a content's id or -1 for an empty tile; false with
    `error` set for anything else. An id typed here that names no content is refused, where a
    stored one would show the fallback visual. */
bool parseTileIds(const juce::String& text, std::vector<int>& ids, juce::String& error);

} // namespace lirn::tools
