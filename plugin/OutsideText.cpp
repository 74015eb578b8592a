/*
 * Checks that bytes are well-formed UTF-8 and hands back environment variables as juce::String
 * only when they pass.
 */
#include "OutsideText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace lirn
{

bool isValidUtf8(const void* data, size_t size)
{
    const auto* s = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size;)
    {
        const uint8_t c = s[i];
        // Lead bytes 0x80 to 0xc1 and above 0xf4 are refused; for example, 0xe2 needs two follow
        // bytes, each of the form 10xxxxxx.
        const int follow = c < 0x80                 ? 0
                           : c >= 0xc2 && c <= 0xdf ? 1
                           : c >= 0xe0 && c <= 0xef ? 2
                           : c >= 0xf0 && c <= 0xf4 ? 3
                                                    : -1;
        // The remaining count is compared by subtraction, so a sequence cut off at the end is
        // refused without reading past `size`.
        if (follow < 0 || size - i - 1 < static_cast<size_t>(follow))
            return false;
        for (int k = 1; k <= follow; ++k)
            if ((s[i + static_cast<size_t>(k)] & 0xc0) != 0x80)
                return false;
        i += 1 + static_cast<size_t>(follow);
    }
    return true;
}

std::optional<juce::String> environmentText(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || ! isValidUtf8(value, std::strlen(value)))
        return std::nullopt;
    return juce::String::fromUTF8(value);
}

} // namespace lirn
