/*
 * Checks the bar fonts, the tracked-text helper and the popup menu's look against values JUCE
 * works out itself. Expected widths are rebuilt from single-letter widths, and expected pixels
 * come from drawing each letter by hand with drawSingleLineText. Menu sizes are checked against
 * LookAndFeel_V4's own answer. The helpers make fully transparent images, compare two images pixel
 * by pixel, and look for any pixel with alpha, so a test can tell whether a call drew anything.
 */
#include "LookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
float letterWidth(const juce::Font& font, juce::juce_wchar c)
{
    return font.getStringWidthFloat(juce::String::charToString(c));
}

// The last argument clears the image, so every pixel starts with alpha 0 and anyInk finds nothing
// until something is drawn.
juce::Image blank(int w, int h)
{
    return juce::Image(juce::Image::ARGB, w, h, true);
}

// Walks only a's size, so b must be at least as large; the callers always pass two images of the
// same size.
bool sameImage(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// Only alpha is looked at, so ink of any colour counts, including the default colour of a fresh
// Graphics.
bool anyInk(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return true;
    return false;
}
} // namespace

TEST(LookAndFeel, FontsAreInstalled)
{
    // Without fonts every text silently draws nothing.
    ASSERT_FALSE(juce::Font::findAllTypefaceNames().isEmpty());
    EXPECT_GT(barFont(11.0f, false).getStringWidthFloat("LAYOUT"), 20.0f);
    EXPECT_TRUE(barFont(12.5f, true).isBold());
    EXPECT_FALSE(barFont(12.5f, false).isBold());
}

TEST(LookAndFeel, TrackedWidthIsLettersPlusTrackingBetweenThem)
{
    struct Case
    {
        const char* text;
        float tracking;
    };
    const auto font = barFont(12.5f, true);
    for (const auto& c :
         { Case { "abc", 4.0f }, Case { "LIRN", 4.0f }, Case { "W", 1.2f }, Case { "AV", 0.0f } })
    {
        SCOPED_TRACE(c.text);
        const juce::String text(c.text);
        float letters = 0.0f;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            letters += letterWidth(font, p.getAndAdvance());
        // Tracking goes only between letters, so there are n-1 gaps: "abc" at 4.0 gives
        // w(a)+w(b)+w(c)+8, and "W" gives just w(W).
        const float expected = letters + c.tracking * static_cast<float>(text.length() - 1);

        auto image = blank(120, 30);
        juce::Graphics g(image);
        g.setFont(font);
        // With true the helper only measures, so the image must stay blank. The same Graphics then
        // draws for real with false and must return the same width.
        EXPECT_NEAR(drawTracked(g, text, 3.0f, 20.0f, c.tracking, true), expected, 1e-3f);
        EXPECT_FALSE(anyInk(image)) << "measuring must not draw";
        EXPECT_NEAR(drawTracked(g, text, 3.0f, 20.0f, c.tracking, false), expected, 1e-3f);
        EXPECT_TRUE(anyInk(image));
    }
    auto image = blank(10, 10);
    juce::Graphics g(image);
    // An empty string measures 0, not one negative tracking gap from length-1.
    EXPECT_EQ(drawTracked(g, "", 3.0f, 8.0f, 4.0f, false), 0.0f);
}

TEST(LookAndFeel, TrackedLettersLandOnRoundedPositions)
{
    // Each letter sits at its own accumulated x rounded half away from zero.
    const auto font = barFont(12.5f, false);
    const float x0 = 10.5f, y0 = 20.5f, tracking = 3.0f;
    auto tracked = blank(80, 30);
    {
        juce::Graphics g(tracked);
        g.setFont(font);
        g.setColour(juce::Colours::white);
        drawTracked(g, "AB", x0, y0, tracking, false);
    }
    auto manual = blank(80, 30);
    {
        juce::Graphics g(manual);
        g.setFont(font);
        g.setColour(juce::Colours::white);
        // 11 and 21 are x0 10.5 and y0 20.5 rounded half away from zero.
        g.drawSingleLineText("A", 11, 21);
        // B starts at 10.5 + w(A) + 3, and std::lround rounds it the same half-away way the helper
        // is expected to.
        const float xb = x0 + letterWidth(font, 'A') + tracking;
        g.drawSingleLineText("B", static_cast<int>(std::lround(xb)), 21);
    }
    EXPECT_TRUE(sameImage(tracked, manual));
}

TEST(LookAndFeel, MenuItemsAreAtLeast22HighAndWiderThanTheBase)
{
    struct Case
    {
        const char* text;
        bool separator;
        int standardHeight;
    };
    LirnLookAndFeel laf;
    for (const auto& c :
         { Case { "two columns   (2)", false, 0 }, Case { "AUTO", false, 14 },
           Case { "a long menu entry", false, 30 }, Case { "", true, 22 }, Case { "", true, 0 } })
    {
        SCOPED_TRACE(c.text);
        int baseW = 0, baseH = 0, w = 0, h = 0;
        // Calling the base class by its qualified name gives the undecorated size to compare
        // against.
        laf.juce::LookAndFeel_V4::getIdealPopupMenuItemSize(c.text, c.separator, c.standardHeight,
                                                            baseW, baseH);
        laf.getIdealPopupMenuItemSize(c.text, c.separator, c.standardHeight, w, h);
        if (c.separator)
        {
            EXPECT_EQ(w, baseW);
            EXPECT_EQ(h, baseH);
        }
        else
        {
            // Non-separators gain 14 pixels of width and are never shorter than 22, whatever
            // standardHeight asks for: 14 or 0 still give at least 22. Separators keep the base
            // size unchanged.
            EXPECT_EQ(w, baseW + 14);
            EXPECT_EQ(h, std::max(baseH, 22));
        }
    }
    EXPECT_EQ(laf.getPopupMenuBorderSize(), 6);
    EXPECT_FLOAT_EQ(laf.getPopupMenuFont().getHeight(), 12.5f);
}

TEST(LookAndFeel, MenuBackgroundIsFilledAndOutlined)
{
    LirnLookAndFeel laf;
    auto image = blank(40, 30);
    {
        juce::Graphics g(image);
        laf.drawPopupMenuBackground(g, 40, 30);
    }
    const juce::Colour bg(0xFF101016);
    // The outline is expected to be white at alpha 0x1A over the fill. Each channel is allowed 1
    // of slack for blending round-off.
    const auto edge =
        bg.overlaidWith(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x1A)));
    EXPECT_EQ(image.getPixelAt(20, 15), bg);
    // The corner, the right edge and the bottom edge all have to carry the outline colour.
    for (const auto& p :
         { juce::Point<int>(0, 0), juce::Point<int>(39, 15), juce::Point<int>(20, 29) })
    {
        const auto px = image.getPixelAt(p.x, p.y);
        EXPECT_NEAR(px.getRed(), edge.getRed(), 1);
        EXPECT_NEAR(px.getGreen(), edge.getGreen(), 1);
        EXPECT_NEAR(px.getBlue(), edge.getBlue(), 1);
    }
    EXPECT_EQ(image.getPixelAt(1, 1), bg) << "the outline is one pixel";
}

TEST(LookAndFeel, MenuOptionsAnchorOnTheButtonInsideItsParent)
{
    juce::Component parent, button;
    parent.addAndMakeVisible(button);
    const auto options = menuOpts(&button);
    EXPECT_EQ(options.getTargetComponent(), &button);
    EXPECT_EQ(options.getParentComponent(), &parent);
    EXPECT_EQ(options.getStandardItemHeight(), 22);
    EXPECT_EQ(options.getMinimumWidth(), 160);
    EXPECT_EQ(options.getMaximumNumColumns(), 3);
}
