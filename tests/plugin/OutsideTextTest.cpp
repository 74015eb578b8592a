/*
 * Checks that lirn::isValidUtf8 accepts only well-formed UTF-8, and that lirn::environmentText
 * returns a value exactly when an environment variable's bytes pass that check, giving back the
 * same bytes.
 */
#include "OutsideText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// JUCE's string code reads past the end of malformed UTF-8, so such text from outside never
// becomes a juce::String.
TEST(OutsideText, OnlyWellFormedUtf8PassesAndAnEnvironmentVariableOfOtherBytesReadsAsUnset)
{
    // Each case goes through both the validator and a real environment variable, so the two paths
    // must agree on every input.
    struct Case
    {
        const char* what;
        std::string bytes;
        bool valid;
    };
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
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(lirn::isValidUtf8(c.bytes.data(), c.bytes.size()), c.valid) << c.what;
        ::setenv("LIRN_OUTSIDE_TEXT_TEST", c.bytes.c_str(), 1);
        const auto read = lirn::environmentText("LIRN_OUTSIDE_TEXT_TEST");
        EXPECT_EQ(read.has_value(), c.valid) << c.what;
        if (read)
        {
            // Accepted text must convert back to the identical bytes, so nothing is altered or
            // dropped on the way in.
            EXPECT_EQ(read->toStdString(), c.bytes) << c.what;
        }
    }
    ::unsetenv("LIRN_OUTSIDE_TEXT_TEST");
    // Once unset, the variable reads as absent, the same as malformed bytes do.
    EXPECT_FALSE(lirn::environmentText("LIRN_OUTSIDE_TEXT_TEST").has_value());
}
