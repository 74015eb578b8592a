/*
 * Checks how bytes from outside the program are handled: UTF-8 validation, reading environment
 * variables as text or as paths, keeping arbitrary bytes and rendering them for a terminal. Each
 * case's bytes go through every path, and all paths must agree on validity and give back the same
 * bytes.
 */
#include "OutsideText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// JUCE's string code writes past the end of malformed UTF-8, so such text from outside never
// becomes a juce::String as it is: it is refused, or kept byte for byte as stray bytes.
TEST(OutsideText, OnlyWellFormedUtf8PassesAndOtherBytesComeBackAsTheyWere)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool valid;
    };
    // The invalid cases cover the ways UTF-8 breaks: stray continuations, overlong forms including
    // encoded NUL, cut characters, surrogates and code points past U+10FFFF. The last valid case
    // sits just at both upper limits.
    const Case cases[] = {
        { "ascii", "1,2,3", true },
        { "empty", "", true },
        { "two, three and four bytes", "Caf\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb5", true },
        { "a lone continuation byte", "a\x80", false },
        { "an overlong lead byte", "\xc0\xaf", false },
        { "a character cut at the end", "ab\xe2\x99", false },
        { "a lead byte no character has", "\xf8\x88\x80\x80\x80", false },
        { "a lead byte followed by ascii",
          "\xe2"
          "ab",
          false },
        { "a nul in two bytes, then more", std::string("a\xc0\x80") + std::string(1000, 'x'),
          false },
        { "a nul in three bytes", "\xe0\x80\x80", false },
        { "a nul in four bytes", "\xf0\x80\x80\x80", false },
        { "an encoded surrogate", "\xed\xa0\x80", false },
        { "past U+10FFFF", "\xf4\x90\x80\x80", false },
        { "Latin-1", "Caf\xe9.wav", false },
        { "a last byte that starts a character", "s.wav\xf0", false },
        { "the last code point and the one before the surrogates", "\xf4\x8f\xbf\xbf \xed\x9f\xbf",
          true },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(lirn::isValidUtf8(c.bytes.data(), c.bytes.size()), c.valid) << c.what;
        ::setenv("LIRN_OUTSIDE_TEXT_TEST", c.bytes.c_str(), 1);
        // Environment text exists only for well-formed UTF-8, and then it round-trips byte for
        // byte.
        const auto read = lirn::environmentText("LIRN_OUTSIDE_TEXT_TEST");
        EXPECT_EQ(read.has_value(), c.valid) << c.what;
        if (read)
        {
            EXPECT_EQ(read->toStdString(), c.bytes) << c.what;
        }
        // Any bytes are kept, and they are flagged as stray exactly when validation fails.
        const auto kept = lirn::outsideText(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(lirn::outsideBytes(kept), c.bytes) << c.what;
        EXPECT_EQ(lirn::hasStrayBytes(kept), ! c.valid) << c.what;
        // A path is returned even for invalid bytes, which come back unchanged. The dereference
        // relies on the variable having just been set.
        EXPECT_EQ(lirn::outsideBytes(*lirn::environmentPath("LIRN_OUTSIDE_TEXT_TEST")), c.bytes)
            << c.what;
        // Even stray bytes must be rendered as well-formed UTF-8.
        const auto shown = lirn::printable(kept).toStdString();
        EXPECT_TRUE(lirn::isValidUtf8(shown.data(), shown.size())) << c.what;
    }
    ::unsetenv("LIRN_OUTSIDE_TEXT_TEST");
    // Once the variable is unset, neither reader returns a value.
    EXPECT_FALSE(lirn::environmentText("LIRN_OUTSIDE_TEXT_TEST").has_value());
    EXPECT_FALSE(lirn::environmentPath("LIRN_OUTSIDE_TEXT_TEST").has_value());
}

// A name on a terminal: what could move the cursor or retitle the window is shown, not obeyed.
TEST(OutsideText, PrintableShowsControlCharactersAndStrayBytes)
{
    const struct
    {
        std::string bytes;
        const char* shown;
    } cases[] = {
        { "plain Caf\xc3\xa9.wav", "plain Caf\xc3\xa9.wav" },
        { "\x1b]0;owned\x07.wav", "\\x1b]0;owned\\x07.wav" },
        { "two\nlines\r\t.wav", "two\\nlines\\r\\t.wav" },
        { "del\x7f c1\xc2\x9b", "del\\x7f c1\\u009b" },
        { "Caf\xe9.wav", "Caf\\xe9.wav" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lirn::printable(lirn::outsideText(c.bytes.data(), c.bytes.size())).toStdString(),
                  c.shown);
}
