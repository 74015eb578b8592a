#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace lirn
{

/** True when the bytes are well-formed UTF-8. JUCE's string code reads past the end of text
    that is not, so text from outside is checked before it becomes a juce::String. */
bool isValidUtf8(const void* data, size_t size);

/** The value of an environment variable, or nothing when it is not set or is not UTF-8 text. */
std::optional<juce::String> environmentText(const char* name);

} // namespace lirn
