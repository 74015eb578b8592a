/*
 * Checks BarButton's sizing, painting and mouse handling without a window. paint is called
 * directly into a transparent image of the button's size, and single pixels are inspected. The
 * text colour is taken as the most opaque pixel above row 26, and the underline is read at row 26.
 * The preferred width is recomputed independently from the font and compared. Mouse handlers are
 * called with a synthetic event to check hover tracking and that onClick fires on the press.
 */
#include "BarButton.h"
#include "LookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The image is cleared to transparent, so any pixel with alpha above 0 was drawn by the button
// itself.
juce::Image paintButton(BarButton& button)
{
    juce::Image image(juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g(image);
    button.paint(g);
    return image;
}

// The most opaque pixel above the underline row: the middle of a letter stroke.
juce::Colour inkOf(const juce::Image& image, int rowsAbove)
{
    // A default juce::Colour has alpha 0, so the first pixel with any alpha replaces it.
    juce::Colour best;
    // Only rows 0 to rowsAbove - 1 are scanned, which keeps the underline out of the ink reading.
    for (int y = 0; y < rowsAbove; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt(x, y);
    return best;
}

void expectRgbNear(juce::Colour actual, juce::Colour expected)
{
    // A tolerance of 3 per channel absorbs rounding in antialiased and blended text.
    EXPECT_NEAR(actual.getRed(), expected.getRed(), 3);
    EXPECT_NEAR(actual.getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR(actual.getBlue(), expected.getBlue(), 3);
}
} // namespace

TEST(BarButton, PreferredWidthIsTrackedUpperCaseLabelPlusMargins)
{
    // Expected width: for each upper-case character, its width plus 1.2 px of tracking (added
    // after the last character too), summed, rounded up, plus 26 px of margins. An empty label
    // therefore gives 0 + 26 = 26.
    const auto font = barFont(11.0f, false);
    for (const char* label : { "LAYOUT", "?", "CONTROL ROOM", "Play" })
    {
        SCOPED_TRACE(label);
        float w = 0.0f;
        const auto upper = juce::String(label).toUpperCase();
        // getAndAdvance returns one character and moves the pointer on; the loop ends at the
        // terminator.
        for (auto p = upper.getCharPointer(); ! p.isEmpty();)
            w += font.getStringWidthFloat(juce::String::charToString(p.getAndAdvance())) + 1.2f;
        EXPECT_EQ(BarButton(label).preferredWidth(), static_cast<int>(std::ceil(w)) + 26);
    }
    // Case must not change the width, because the width is measured on the upper-cased label.
    EXPECT_EQ(BarButton("layout").preferredWidth(), BarButton("LAYOUT").preferredWidth());
    EXPECT_EQ(BarButton("").preferredWidth(), 26);
}

TEST(BarButton, LowerCaseLabelPaintsAsUpperCase)
{
    BarButton lower("layout"), upper("LAYOUT");
    lower.setSize(80, 34);
    upper.setSize(80, 34);
    const auto a = paintButton(lower), b = paintButton(upper);
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(a.getPixelAt(x, y), b.getPixelAt(x, y)) << x << "," << y;
    // Upper-casing happens only when measuring and painting; the stored label is left as passed.
    EXPECT_EQ(lower.label, "layout") << "the label is stored as passed";
}

TEST(BarButton, InkAndUnderlineFollowTheState)
{
    struct Case
    {
        bool lit, accent, hover;
        juce::Colour ink;
    };
    // The cases fix a precedence. Lit gives kBarLit even with accent set. Accent with hover gives
    // the button's own colour. Hover alone gives kBarHot. No flag set gives kBarText.
    const juce::Colour own(0xFF40C0A0);
    for (const auto& c :
         { Case { false, false, false, kBarText }, Case { false, false, true, kBarHot },
           Case { false, true, true, own }, Case { true, false, false, kBarLit },
           Case { true, true, false, kBarLit } })
    {
        SCOPED_TRACE(testing::Message() << c.lit << c.accent << c.hover);
        BarButton button("FILM");
        button.setSize(60, 34);
        button.lit = c.lit;
        button.accent = c.accent;
        button.hover = c.hover;
        button.colour = own;
        const auto image = paintButton(button);
        expectRgbNear(inkOf(image, 26), c.ink);

        // Column 30 is the middle of the 60-pixel button. With accent set, row 26 carries the
        // underline at alpha near 0xE6 in the ink colour; without it, that pixel stays
        // transparent.
        const auto under = image.getPixelAt(30, 26);
        if (c.accent)
        {
            EXPECT_NEAR(under.getAlpha(), 0xE6, 2);
            expectRgbNear(under, c.ink);
        }
        else
        {
            EXPECT_EQ(under.getAlpha(), 0);
        }
        EXPECT_EQ(image.getPixelAt(30, 27).getAlpha(), 0) << "the underline is one pixel";
        // The corner pixel stays transparent: the button paints no fill behind its label.
        EXPECT_EQ(image.getPixelAt(1, 1).getAlpha(), 0) << "no background";
    }
}

TEST(BarButton, EmptyLabelDrawsNothing)
{
    BarButton button("");
    // Accent is set so that even the underline must be left out when there is no label.
    button.accent = true;
    button.setSize(26, 34);
    const auto image = paintButton(button);
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 26; ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0);
}

TEST(BarButton, ActsOnThePressAndTracksHover)
{
    BarButton button("HIDE");
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    // A synthetic event whose source and originator are the button itself. The handlers are called
    // directly, so no window or real mouse is needed.
    const juce::MouseEvent event(source, {}, {}, juce::MouseInputSource::defaultPressure, 0.0f,
                                 0.0f, 0.0f, 0.0f, &button, &button, juce::Time(), {}, juce::Time(),
                                 1, false);
    button.mouseEnter(event);
    EXPECT_TRUE(button.hover);
    button.mouseDown(event);
    EXPECT_EQ(clicks, 1);
    button.mouseExit(event);
    EXPECT_FALSE(button.hover);
    button.onClick = nullptr;
    // mouseDown must also run when no onClick is set.
    button.mouseDown(event); // no callback: nothing happens
}
