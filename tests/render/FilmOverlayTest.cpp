#include "FilmOverlay.h"
#include "FilmSink.h"

#include <gtest/gtest.h>

#include <utility>

using lirn::OverlayLook;

namespace
{
const lirn::Palette& palette()
{
    return lirn::kPalettes[0];
}

juce::Colour at(const juce::Image& image, float x, float y)
{
    return image.getPixelAt(juce::roundToInt(x), juce::roundToInt(y));
}

// An opaque image of three vertical thirds: red, green, blue.
juce::Image thirds(int w, int h)
{
    juce::Image image(juce::Image::RGB, w, h, false);
    juce::Graphics g(image);
    const juce::Colour colours[] = { juce::Colours::red, juce::Colour(0xFF00FF00),
                                     juce::Colours::blue };
    for (int i = 0; i < 3; ++i)
    {
        g.setColour(colours[i]);
        g.fillRect(i * w / 3, 0, w / 3 + 1, h);
    }
    return image;
}
} // namespace

TEST(FilmOverlay, CoverCardsSitWhereTheFilmShapeSays)
{
    const struct
    {
        int w, h;
        float x, y, side;
    } cases[] = {
        { 1920, 1080, 153.6f, 291.6f, 496.8f },
        { 1080, 1920, 226.8f, 326.4f, 626.4f },
        { 1080, 1080, 261.9f, 183.6f, 556.2f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.w) + "x" + juce::String(c.h));
        const auto layout = lirn::overlayLayout(1, c.w, c.h);
        EXPECT_NEAR(layout.card.getX(), c.x, 0.01f);
        EXPECT_NEAR(layout.card.getY(), c.y, 0.01f);
        EXPECT_NEAR(layout.card.getWidth(), c.side, 0.01f);
        EXPECT_NEAR(layout.card.getHeight(), c.side, 0.01f);
        EXPECT_FLOAT_EQ(layout.dim, 0.25f);
    }
    // The strip is taller on a landscape film; title only has no card.
    EXPECT_NEAR(lirn::overlayLayout(2, 1920, 1080).shade.getHeight(), 0.42f * 1080, 0.01f);
    EXPECT_NEAR(lirn::overlayLayout(2, 1080, 1920).shade.getHeight(), 0.3f * 1920, 0.01f);
    EXPECT_TRUE(lirn::overlayLayout(3, 1080, 1920).card.isEmpty());
    EXPECT_TRUE(lirn::overlayLayout(7, 1080, 1920).title.isEmpty());
}

// Whatever the shape, the card, the title, the artist line and the shade stay in the frame.
// The strip's card and text lie in the band the tiles leave clear.
TEST(FilmOverlay, EveryElementStaysInsideTheFrame)
{
    for (const auto& size : { juce::Point<int>(1920, 1080), juce::Point<int>(1080, 1920),
                              juce::Point<int>(1080, 1080), juce::Point<int>(2000, 1200) })
        for (int templateIndex = 1; templateIndex <= 3; ++templateIndex)
        {
            SCOPED_TRACE(testing::Message()
                         << size.x << "x" << size.y << " template " << templateIndex);
            const juce::Rectangle<float> frame(0.0f, 0.0f, static_cast<float>(size.x),
                                               static_cast<float>(size.y));
            const auto layout = lirn::overlayLayout(templateIndex, size.x, size.y);
            for (const auto& r : { layout.card, layout.title, layout.artist, layout.shade })
                EXPECT_TRUE(r.isEmpty() || frame.contains(r)) << r.toString();
            // Only the strip has the tiles leave it a band, and its card and text lie in it.
            const auto band = frame.withTop(frame.getBottom() - layout.tilesClear);
            EXPECT_EQ(layout.tilesClear > 0.0f, templateIndex == 2);
            if (templateIndex == 2)
            {
                for (const auto& r : { layout.card, layout.title, layout.artist })
                    EXPECT_TRUE(band.contains(r)) << r.toString();
            }
        }
}

// A newline or another control character in a title or an artist is drawn as a space, so the
// text stays on its own lines.
TEST(FilmOverlay, ControlCharactersInTextsAreSpaces)
{
    const auto frame = [](const juce::String& title, const juce::String& artist)
    {
        OverlayLook look;
        look.templateIndex = 2;
        look.title = title;
        look.artist = artist;
        return lirn::straightRgba(lirn::paintFilmOverlay(540, 960, look, palette()));
    };
    const auto plain = frame("Night Drive", "Ana Lind");
    for (const auto& [title, artist] :
         { std::pair<juce::String, juce::String> { "Night\nDrive", "Ana\nLind" },
           { "Night\rDrive", "Ana\tLind" },
           { "Night\x1b"
             "Drive",
             "Ana\x7f"
             "Lind" },
           { juce::String::fromUTF8("Night\u2028Drive"),
             juce::String::fromUTF8("Ana\xc2\x85Lind") } })
    {
        SCOPED_TRACE(title.quoted().toStdString());
        EXPECT_TRUE(frame(title, artist) == plain);
    }
}

TEST(FilmOverlay, JustTheVisualsDrawsNothingOrOnlyTheMark)
{
    OverlayLook look;
    EXPECT_FALSE(lirn::paintFilmOverlay(1080, 1920, look, palette()).isValid());

    look.showMark = true;
    const auto image = lirn::paintFilmOverlay(1080, 1920, look, palette());
    ASSERT_TRUE(image.isValid());
    // Ink only in the bottom-right corner, ending 0.045 u from the edges.
    const float u = 1080.0f;
    juce::Rectangle<int> inked;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            if (image.getPixelAt(x, y).getAlpha() > 0)
                inked = inked.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                        : inked.getUnion({ x, y, 1, 1 });
    ASSERT_FALSE(inked.isEmpty());
    EXPECT_GT(inked.getX(), 1080 / 2);
    EXPECT_GT(inked.getY(), 1920 - 0.1f * u);
    EXPECT_NEAR(inked.getRight(), 1080 - 0.045f * u, 4.0f);
    EXPECT_LE(inked.getBottom(), 1920 - 0.045f * u + 4.0f);
}

TEST(FilmOverlay, ArtworkCoversTheCardAtItsOpacity)
{
    OverlayLook look;
    look.templateIndex = 1;
    look.artwork = thirds(3000, 1000);
    const auto card = lirn::overlayLayout(1, 1080, 1080).card;
    const auto paintAt = [&](float alpha)
    {
        look.artAlpha = alpha;
        return lirn::paintFilmOverlay(1080, 1080, look, palette());
    };
    // Scaled to the card's height: only the green middle third shows, edge to edge.
    const auto full = paintAt(1.0f);
    for (const float x : { card.getX() + 0.1f * card.getWidth(), card.getCentreX(),
                           card.getRight() - 0.1f * card.getWidth() })
    {
        const auto c = at(full, x, card.getCentreY());
        EXPECT_GT(c.getGreen(), 240) << x;
        EXPECT_LT(c.getRed(), 10) << x;
        EXPECT_LT(c.getBlue(), 10) << x;
    }
    // No opacity is not invisible: it is drawn as 0.1.
    const auto none = at(paintAt(0.0f), card.getCentreX(), card.getCentreY());
    const auto tenth = at(paintAt(0.1f), card.getCentreX(), card.getCentreY());
    EXPECT_EQ(none.getARGB(), tenth.getARGB());
    EXPECT_GT(none.getGreen(), 0);
    EXPECT_LT(none.getGreen(), 240);
}

TEST(FilmOverlay, StraightAlphaUndoesThePremultiplication)
{
    juce::Image image(juce::Image::ARGB, 2, 1, true);
    image.setPixelAt(0, 0, juce::Colour::fromRGBA(255, 128, 0, 128));
    const auto bytes = lirn::straightRgba(image);
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_NEAR(bytes[0], 255, 3); // JUCE keeps 8-bit premultiplied values
    EXPECT_NEAR(bytes[1], 128, 1);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 128);
    for (size_t i = 4; i < 8; ++i)
        EXPECT_EQ(bytes[i], 0) << "a transparent pixel is all zero";
}

TEST(FilmOverlay, BoundsHoldEveryPixelThatIsNotAllZero)
{
    struct Case
    {
        std::vector<std::pair<int, int>> lit;
        int channel;
        juce::Rectangle<int> bounds;
    };
    // A colour byte under zero alpha still adds to the frame when blended, so it counts.
    const Case cases[] = {
        { {}, 3, {} },
        { { { 5, 3 } }, 0, { 5, 3, 1, 1 } },
        { { { 1, 0 }, { 3, 2 } }, 3, { 1, 0, 3, 3 } },
        { { { 0, 1 }, { 5, 1 } }, 2, { 0, 1, 6, 1 } },
    };
    for (const auto& c : cases)
    {
        std::vector<unsigned char> rgba(6 * 4 * 4, 0);
        for (const auto& [x, y] : c.lit)
            rgba[static_cast<size_t>((y * 6 + x) * 4 + c.channel)] = 1;
        EXPECT_EQ(lirn::overlayBounds(rgba, 6, 4), c.bounds) << c.lit.size() << " lit";
    }
    EXPECT_TRUE(lirn::overlayBounds(std::vector<unsigned char>(8, 255), 6, 4).isEmpty())
        << "too few bytes for the size";
}

TEST(FilmShape, SizesAndLetterBoxes)
{
    EXPECT_EQ(lirn::filmSizeFor(1, 800, 600), juce::Point<int>(1080, 1920));
    EXPECT_EQ(lirn::filmSizeFor(2, 800, 600), juce::Point<int>(1080, 1080));
    EXPECT_EQ(lirn::filmSizeFor(3, 800, 600), juce::Point<int>(1920, 1080));
    EXPECT_EQ(lirn::filmSizeFor(0, 2000, 1200), juce::Point<int>(3840, 2160));
    EXPECT_EQ(lirn::filmSizeFor(0, 1000, 600), juce::Point<int>(2000, 1200));
    // A number out of range from a stored state is the nearest shape, as for an offline film.
    EXPECT_EQ(lirn::filmSizeFor(7, 800, 600), juce::Point<int>(1920, 1080));
    EXPECT_EQ(lirn::filmSizeFor(-1, 800, 600), juce::Point<int>(1080, 1920));

    // Wider than the film: full height, centred across; taller: full width, centred below.
    EXPECT_EQ(lirn::letterBox(1080, 1920, 1100, 680, 34), juce::Rectangle<int>(368, 34, 363, 646));
    EXPECT_EQ(lirn::letterBox(1920, 1080, 1100, 680, 34), juce::Rectangle<int>(0, 48, 1100, 618));
    EXPECT_TRUE(lirn::letterBox(1920, 1080, 1100, 30, 34).isEmpty());
}
