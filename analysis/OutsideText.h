#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <string>

namespace lirn
{

/** True when the bytes are well-formed UTF-8: no overlong form, no surrogate, nothing past
    U+10FFFF. JUCE's string code writes past the end of text that is not, so text from outside
    is checked before it becomes a juce::String. */
bool isValidUtf8(const void* data, size_t size);

/** Bytes from outside (an argument, a variable, a name read from a folder) as a juce::String
    that keeps every one of them: well-formed UTF-8 as it is, each other byte b as the code point
    U+DC00 + b, which well-formed UTF-8 never holds. `outsideBytes` gives the bytes back. */
juce::String outsideText(const void* data, size_t size);
juce::String outsideText(const char* text);

/** The bytes an `outsideText` was made from; other text as UTF-8. */
std::string outsideBytes(const juce::String& text);

/** The path the system knows `file` by, as its calls take it: a name that is not UTF-8 is the
    bytes the system gave. */
std::string systemPath(const juce::File& file);

/** True when `text` holds a byte that was not UTF-8. */
bool hasStrayBytes(const juce::String& text);

/** `text` with each byte that was not UTF-8 as U+FFFD, the replacement character: well-formed
    text for JSON, CSV and pictures. */
juce::String withStrayBytesReplaced(const juce::String& text);

/** `text` for a terminal or a log: each byte that was not UTF-8 as \xHH, and control characters
    as \n, \r, \t, \xHH or \uHHHH, so no name can move the cursor or retitle the terminal. */
juce::String printable(const juce::String& text);

/** The value of an environment variable, or nothing when it is not set or is not UTF-8 text. */
std::optional<juce::String> environmentText(const char* name);

/** A path held by an environment variable, its bytes kept as `outsideText` keeps them; nothing
    when it is not set. */
std::optional<juce::String> environmentPath(const char* name);

} // namespace lirn
