#include "FontFallback.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
const juce::String kPrimary = "DejaVu Sans";
} // namespace

// Text the primary font covers is one run, whatever its script; what it lacks goes to a font
// that has it and that the drawing code can load by its name.
TEST(FontFallback, CharactersTheFontLacksGoToAnInstalledFontThatHasThem)
{
    using lirn::FontRun;
    const juce::ScopedJuceInitialiser_GUI gui;
    for (const char* covered : { "Night Drive", u8"שלום עולם", u8"Ünïcödé – “quoted”", "" })
    {
        const auto text = juce::String::fromUTF8(covered);
        const std::vector<FontRun> whole { { 0, text.length(), {} } };
        EXPECT_EQ(lirn::fontRuns(text, kPrimary), text.isEmpty() ? std::vector<FontRun>() : whole)
            << covered;
    }

    // "Night " | "ドライブ " | the car: a space stays with the run it follows.
    const auto text = juce::String::fromUTF8(u8"Night ドライブ 🚗");
    const auto runs = lirn::fontRuns(text, kPrimary);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], (FontRun { 0, 6, {} }));
    EXPECT_EQ(runs[1].start, 6);
    EXPECT_EQ(runs[1].length, 5);
    EXPECT_EQ(runs[2].start, 11);
    EXPECT_EQ(runs[2].length, 1);
    for (const auto& run : { runs[1], runs[2] })
    {
        ASSERT_TRUE(run.family.isNotEmpty()) << "no installed font has " << run.start;
        EXPECT_NE(run.family, kPrimary);
        EXPECT_EQ(juce::Font(run.family, 20.0f, juce::Font::bold).getTypefacePtr()->getName(),
                  run.family)
            << "the drawing code must find the family by name";
    }

    // What no font has stays with the primary font, which draws its box.
    const juce::String nowhere =
        juce::String::charToString(static_cast<juce::juce_wchar>(0x10FFFD));
    EXPECT_EQ(lirn::fontRuns(nowhere, kPrimary), (std::vector<FontRun> { { 0, 1, {} } }));
}
