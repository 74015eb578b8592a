/*
 * Turns outside bytes into juce::String values without losing any of them, and turns them back.
 * characterAt does the RFC 3629 decoding that both isValidUtf8 and outsideText use. outsideText
 * parks each byte that is not UTF-8 in the low-surrogate block at U+DC00 + b, and outsideBytes
 * reverses that. The helpers hasStrayBytes, withStrayBytesReplaced and printable recognise those
 * parked bytes with isStray. environmentText refuses a value that is not UTF-8, while
 * environmentPath keeps its bytes.
 */
#include "OutsideText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace lirn
{
namespace
{
using juce::juce_wchar;

// Where a byte that is not UTF-8 goes: low surrogates, which well-formed UTF-8 never holds.
constexpr juce_wchar kStrayBase = 0xdc00;
// Only bytes 0x80 to 0xff can be stray, because characterAt decodes every byte below 0x80 as
// itself; so the range is U+DC80 to U+DCFF.
constexpr juce_wchar kFirstStray = kStrayBase + 0x80, kLastStray = kStrayBase + 0xff;

bool isStray(juce_wchar c)
{
    return c >= kFirstStray && c <= kLastStray;
}

// The length of the well-formed character at s[i], or 0 when none starts there (RFC 3629).
size_t characterAt(const uint8_t* s, size_t size, size_t i, juce_wchar& code)
{
    const uint8_t c = s[i];
    if (c < 0x80)
    {
        code = c;
        return 1;
    }
    // The lead byte's length and the range its first follower must lie in, which rules out
    // overlong forms, surrogates and code points past U+10FFFF.
    size_t length = 0;
    uint8_t low = 0x80, high = 0xbf;
    // Lead bytes 0x80 to 0xc1 and 0xf5 to 0xff keep length 0 and are refused, since 0xc0 and 0xc1
    // could only start overlong forms.
    if (c >= 0xc2 && c <= 0xdf)
        length = 2;
    else if (c >= 0xe0 && c <= 0xef)
    {
        length = 3;
        // 0xe0 needs a follower of at least 0xa0 to rule out overlong forms, and 0xed needs one of
        // at most 0x9f to rule out U+D800 to U+DFFF. On the next branch, 0xf0 needs at least 0x90
        // and 0xf4 at most 0x8f, which stops at U+10FFFF.
        low = c == 0xe0 ? 0xa0 : 0x80;
        high = c == 0xed ? 0x9f : 0xbf;
    }
    else if (c >= 0xf0 && c <= 0xf4)
    {
        length = 4;
        low = c == 0xf0 ? 0x90 : 0x80;
        high = c == 0xf4 ? 0x8f : 0xbf;
    }
    if (length == 0 || size - i < length || s[i + 1] < low || s[i + 1] > high)
        return 0;
    // For example, E2 82 AC: 0xe2 & (0x7f >> 3) gives 0x2, then (0x2 << 6) | 0x02 gives 0x82, then
    // (0x82 << 6) | 0x2c gives 0x20ac, and the length returned is 3.
    code = c & (0x7f >> length);
    for (size_t k = 1; k < length; ++k)
    {
        if ((s[i + k] & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (s[i + k] & 0x3f);
    }
    return length;
}

void appendUtf8(std::string& out, juce_wchar c)
{
    char bytes[8];
    const auto n = juce::CharPointer_UTF8(bytes).getBytesRequiredFor(c);
    juce::CharPointer_UTF8(bytes).write(c);
    out.append(bytes, n);
}
} // namespace

bool isValidUtf8(const void* data, size_t size)
{
    const auto* s = static_cast<const uint8_t*>(data);
    juce_wchar code = 0;
    for (size_t i = 0; i < size;)
    {
        const size_t n = characterAt(s, size, i, code);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

juce::String outsideText(const void* data, size_t size)
{
    const auto* s = static_cast<const uint8_t*>(data);
    std::vector<juce_wchar> codes;
    codes.reserve(size + 1);
    // Decoding stops at the first zero byte, so nothing after an embedded NUL reaches the string.
    for (size_t i = 0; i < size && s[i] != 0;)
    {
        juce_wchar code = 0;
        const size_t n = characterAt(s, size, i, code);
        // When no character starts here, only this one byte is parked and decoding resumes at the
        // next. Byte 0xff becomes U+DCFF, and outsideBytes subtracts kStrayBase to give 0xff back.
        codes.push_back(n > 0 ? code : kStrayBase + s[i]);
        i += n > 0 ? n : 1;
    }
    codes.push_back(0);
    return juce::String(juce::CharPointer_UTF32(codes.data()));
}

juce::String outsideText(const char* text)
{
    return text == nullptr ? juce::String() : outsideText(text, std::strlen(text));
}

std::string outsideBytes(const juce::String& text)
{
    std::string out;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const juce_wchar c = p.getAndAdvance();
        if (isStray(c))
            out.push_back(static_cast<char>(c - kStrayBase));
        else
            appendUtf8(out, c);
    }
    return out;
}

std::string systemPath(const juce::File& file)
{
    return outsideBytes(file.getFullPathName());
}

bool hasStrayBytes(const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (isStray(p.getAndAdvance()))
            return true;
    return false;
}

juce::String withStrayBytesReplaced(const juce::String& text)
{
    // Text without stray bytes comes back as it is, with no rebuilding.
    if (! hasStrayBytes(text))
        return text;
    juce::String out;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const juce_wchar c = p.getAndAdvance();
        out << juce::String::charToString(isStray(c) ? juce_wchar(0xfffd) : c);
    }
    return out;
}

juce::String printable(const juce::String& text)
{
    juce::String out;
    out.preallocateBytes(text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const juce_wchar c = p.getAndAdvance();
        // The buffer starts zeroed, so a first byte that is still 0 after the branches below means
        // that no escape was written.
        char escaped[16] = {};
        if (isStray(c))
            std::snprintf(escaped, sizeof escaped, "\\x%02x",
                          static_cast<unsigned>(c - kStrayBase));
        else if (c == '\n' || c == '\r' || c == '\t')
            std::snprintf(escaped, sizeof escaped, "\\%c", c == '\n' ? 'n' : c == '\r' ? 'r' : 't');
        else if (c < 0x20 || c == 0x7f)
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
        else if (c >= 0x80 && c < 0xa0)
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
        if (escaped[0] != 0)
            out << escaped;
        else
            out << juce::String::charToString(c);
    }
    return out;
}

std::optional<juce::String> environmentText(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || ! isValidUtf8(value, std::strlen(value)))
        return std::nullopt;
    return juce::String::fromUTF8(value);
}

std::optional<juce::String> environmentPath(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return outsideText(value);
}

} // namespace lirn
