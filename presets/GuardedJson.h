#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace lirn
{

/** Files and answers larger than this are not parsed. */
constexpr size_t kJsonMaxBytes = 64 * 1024;
/** Arrays and objects nested deeper than this are not parsed. */
constexpr int kJsonMaxDepth = 64;

/** What a guarded parse gives: the value, or a void value and a short reason. */
struct JsonResult
{
    juce::var value;
    juce::String error;

    bool ok() const { return error.isEmpty(); }
};

/** Parses JSON text after refusing what JUCE's parser or string code cannot survive: text that
    is not UTF-8, text longer than
    kJsonMaxBytes, nesting deeper than kJsonMaxDepth (the parser recurses once per level), integer
    parts or exponents with so many digits that its accumulators overflow, and a minus sign with no
    digit after it (the parser reads past the end of the text). */
JsonResult parseGuardedJson(const juce::String& text);

/** Reads a regular file of at most kJsonMaxBytes as UTF-8 text and parses it as above; a larger
    file, a FIFO or a device is not read at all. */
JsonResult readGuardedJsonFile(const juce::File& file);

} // namespace lirn
