#include "TextOrder.h"

#include <gtest/gtest.h>

namespace
{
juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}
} // namespace

// Right-to-left runs come out in drawing order; left-to-right text and digits keep theirs.
TEST(TextOrder, RightToLeftRunsAreTurnedRoundForDrawing)
{
    const struct
    {
        const char* logical;
        const char* visual;
    } cases[] = {
        { "Night Drive 2", "Night Drive 2" },
        { "", "" },
        // Hebrew: shalom, and within a Latin line.
        { "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "\xd7\x9d\xd7\x95\xd7\x9c\xd7\xa9" },
        { "Mix \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d live",
          "Mix \xd7\x9d\xd7\x95\xd7\x9c\xd7\xa9 live" },
        // A Hebrew line keeps its number reading left to right, at its left end.
        { "\xd7\xa9\xd7\x99\xd7\xa8 12", "12 \xd7\xa8\xd7\x99\xd7\xa9" },
        // Japanese has no direction to turn.
        { "\xe5\xa4\x9c\xe3\x81\xae\xe6\x9b\xb2", "\xe5\xa4\x9c\xe3\x81\xae\xe6\x9b\xb2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lirn::visualOrder(utf8(c.logical)), utf8(c.visual)) << c.logical;
}

// Arabic letters take their joined forms (presentation forms), last letter drawn first.
TEST(TextOrder, ArabicLettersJoin)
{
    // salam: seen, lam, alef, meem.
    const auto visual = lirn::visualOrder(utf8("\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"));
    ASSERT_EQ(visual.length(), 4);
    EXPECT_EQ(static_cast<int>(visual[0]), 0xFEE1) << "meem alone, after the alef";
    EXPECT_EQ(static_cast<int>(visual[3]), 0xFEB3) << "seen, joined to what follows";
}
