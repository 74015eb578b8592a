/*
 * Refuses JSON text that juce::JSON::parse or JUCE's string code cannot handle, then parses what
 * is left. parseGuardedJson checks the byte size, then the UTF-8, then makes one character scan,
 * and only then parses. readGuardedJsonFile reads at most kJsonMaxBytes through readRegularFile,
 * checks the raw bytes as UTF-8, and passes the text on to parseGuardedJson, which checks it
 * again.
 */
#include "GuardedJson.h"

#include "OutsideText.h"
#include "RegularFile.h"

#include <cstring>

namespace lirn
{
namespace
{
// Digits that the parser's accumulators hold without overflow: an int64 integer part and an int
// exponent.
constexpr int kMaxIntegerDigits = 18;
// Nine digits reach at most 999999999, which an int holds. Eighteen digits stay below the int64
// limit of about 9.22e18.
constexpr int kMaxExponentDigits = 9;

bool isDigit(juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

// Walks the text as JUCE's parser would split it (strings in either quote, backslash escapes)
// and returns why it must not be parsed, or nothing.
juce::String scan(const juce::String& text)
{
    // Tracks where the scan is inside a bare number, so each digit run can be counted against the
    // limit of its part.
    enum class Number
    {
        none,
        integer,
        fraction,
        exponent
    };
    int depth = 0;
    juce::juce_wchar quote = 0;
    Number number = Number::none;
    int digits = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (quote != 0)
        {
            // Inside a string, a backslash skips the next character, so \" does not end the
            // string. A backslash at the very end just stops the scan, and the parse then fails.
            if (c == '\\')
            {
                if (p.isEmpty())
                    break;
                ++p;
            }
            else if (c == quote)
            {
                quote = 0;
            }
            continue;
        }

        if (isDigit(c))
        {
            if (number == Number::none)
            {
                number = Number::integer;
                digits = 0;
            }
            const int limit = number == Number::exponent ? kMaxExponentDigits : kMaxIntegerDigits;
            // Fraction digits are never counted. "1234567890123456789" (19 digits) is refused,
            // while "0.1234567890123456789" passes.
            if (number != Number::fraction && ++digits > limit)
                return "a number has too many digits";
            continue;
        }
        if (number != Number::none)
        {
            if (c == '.' && number == Number::integer)
            {
                number = Number::fraction;
                continue;
            }
            // The digit count is reset here, so the exponent is limited on its own: "1e1234567890"
            // has ten exponent digits and is refused.
            if ((c == 'e' || c == 'E') && number != Number::exponent)
            {
                number = Number::exponent;
                digits = 0;
                continue;
            }
            // One sign is allowed, and only right after the e, before any exponent digit.
            if ((c == '+' || c == '-') && number == Number::exponent && digits == 0)
                continue;
            // Any other character ends the number and is then checked as an ordinary character
            // below.
            number = Number::none;
        }

        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '-' && ! isDigit(*p))
            return "a minus sign without a number";
        else if (c == '[' || c == '{')
        {
            // Only brackets outside quotes are counted, since quoted text is skipped above.
            if (++depth > kJsonMaxDepth)
                return "nested too deeply";
        }
        else if (c == ']' || c == '}')
            depth = juce::jmax(0, depth - 1); // stray closers never buy extra depth
    }
    return {};
}
} // namespace

JsonResult parseGuardedJson(const juce::String& text)
{
    const char* raw = text.toRawUTF8();
    // The limit is on UTF-8 bytes, not characters.
    const size_t bytes = std::strlen(raw);
    if (bytes > kJsonMaxBytes)
        return { {}, "too large" };
    if (! isValidUtf8(raw, bytes))
        return { {}, "not UTF-8 text" };
    if (auto refused = scan(text); refused.isNotEmpty())
        return { {}, refused };
    juce::var value;
    // The text reaches JUCE's parser only after every check above has passed.
    const auto result = juce::JSON::parse(text, value);
    if (result.failed())
        return { {}, "not valid JSON" };
    return { value, {} };
}

JsonResult readGuardedJsonFile(const juce::File& file)
{
    juce::MemoryBlock bytes;
    juce::String error;
    if (! readRegularFile(file, static_cast<juce::int64>(kJsonMaxBytes), bytes, error))
        return { {}, error };
    // Checked as bytes: the string conversion itself reads past malformed UTF-8.
    if (! isValidUtf8(bytes.getData(), bytes.getSize()))
        return { {}, "not UTF-8 text" };
    return parseGuardedJson(juce::String::fromUTF8(static_cast<const char*>(bytes.getData()),
                                                   static_cast<int>(bytes.getSize())));
}

} // namespace lirn
