/*
 * Checks Gfx's text drawing. The built Gfx rasterises three fonts into one atlas texture, each
 * printable ASCII glyph having an advance, a cell size and atlas coordinates. text() emits one
 * textured quad per byte in mode 3 on the atlas, starting three pixels left of x at atlas size. It
 * scales by the requested size, applies alignment and tracking, and returns the width. Two GL
 * tests composite text and read pixels back to check that glyphs land where they were laid out,
 * and that small text keeps its strokes without bleeding from neighbouring cells.
 */
#include "GlSession.h"

#include <gtest/gtest.h>

#include <cmath>

using lirn::Gfx;
using lirntest::builtGfx;

namespace
{
constexpr int kV = Gfx::kFloatsPerVertex;
constexpr lirn::RGB kWhite { 1, 1, 1 };

const Gfx::Glyph& glyph(const Gfx& g, int font, char c)
{
    // Glyphs are indexed from the space: character 32 is entry 0, so 'A' (65) is entry 33.
    return g.fonts[font].glyphs[c - 32];
}

// x of the left edge of quad q of a text.
float quadLeft(const Gfx& g, int q)
{
    // Each quad is six vertices, so quad q starts at q × 6 × kV; field 0 is the x of its first,
    // top-left vertex.
    return g.vertices[static_cast<size_t>(q * 6 * kV)];
}
} // namespace

TEST(GfxText, FontsAreInstalled)
{
    EXPECT_FALSE(juce::Font::findAllTypefaceNames().isEmpty())
        << "no fonts found: text would draw nothing";
}

TEST(GfxText, AtlasCellsFollowTheFontMetrics)
{
    Gfx& g = builtGfx();
    ASSERT_NE(g.atlasTexture, 0u);
    // Font 0 is rasterised at 88 pixels, fonts 1 and 2 at 44.
    const float heights[3] = { 88, 44, 44 };
    for (int f = 0; f < 3; ++f)
    {
        SCOPED_TRACE(f);
        EXPECT_NEAR(g.fonts[f].height, heights[f], 0.01f);
        EXPECT_GT(g.fonts[f].ascent, 0.5f * heights[f]);
        for (int c = 32; c <= 126; ++c) // the space too: it must advance
        {
            const auto& gl = glyph(g, f, static_cast<char>(c));
            EXPECT_GT(gl.advance, 0.0f) << "char " << c;
            // Six pixels beyond the rounded-up advance, e.g. advance 24.3 gives a cell of 31; the
            // quad starts 3 of them left of x.
            EXPECT_EQ(gl.cellW, std::ceil(gl.advance) + 6);
            EXPECT_EQ(gl.cellH, std::ceil(g.fonts[f].height) + 2);
            // Cell width in texels equals cell width in pixels, so at atlas size a glyph is drawn
            // one texel per pixel.
            EXPECT_NEAR((gl.s1 - gl.s0) * Gfx::kAtlasWidth, gl.cellW, 1e-3f);
            EXPECT_GE(gl.s0, 0.0f);
            EXPECT_LE(gl.s1, 1.0f);
            EXPECT_LE(gl.t1, 1.0f);
        }
    }
    // Font 0 is monospaced; bold is wider than plain.
    EXPECT_EQ(glyph(g, 0, 'i').advance, glyph(g, 0, 'W').advance);
    EXPECT_GT(glyph(g, 2, 'W').advance, glyph(g, 1, 'W').advance);
}

TEST(GfxText, OneLetterAtAtlasSizeIsOneCellThreePixelsLeftOfX)
{
    Gfx& g = builtGfx();
    const auto& a = glyph(g, 1, 'A');
    // After alpha come alignment, font and tracking. Font 1 at its atlas size 44 draws unscaled,
    // so the width is exactly the advance.
    const float width = g.text("A", 100, 50, 44, kWhite, 1, 0, 1, 0);
    EXPECT_FLOAT_EQ(width, a.advance);
    ASSERT_EQ(g.ranges.size(), 1u);
    EXPECT_EQ(g.ranges[0].mode, 3);
    EXPECT_EQ(g.ranges[0].texture, g.atlasTexture);
    ASSERT_EQ(g.vertices.size(), 6u * kV);
    const float* bottomRight = g.vertices.data() + 2 * kV;
    EXPECT_FLOAT_EQ(quadLeft(g, 0), 97);
    // The first vertex's y is the requested y: the top of the cell sits at 50.
    EXPECT_FLOAT_EQ(g.vertices[1], 50);
    EXPECT_FLOAT_EQ(bottomRight[0], 97 + a.cellW);
    // The opposite corner is one full cell away, (97 + cellW, 50 + cellH), carrying the glyph's s1
    // and t1.
    EXPECT_FLOAT_EQ(bottomRight[1], 50 + a.cellH);
    EXPECT_FLOAT_EQ(bottomRight[6], a.s1);
    EXPECT_FLOAT_EQ(bottomRight[7], a.t1);
}

TEST(GfxText, AlignmentTrackingAndScale)
{
    Gfx& g = builtGfx();
    const float ab = glyph(g, 1, 'A').advance + glyph(g, 1, 'B').advance;
    // Tracking is added after each of the two letters: 2 gives ab + 4. Align 1 centres on x, align
    // 2 ends at x. At size 22 the advances and the 3-pixel margin halve, but tracking does not.
    const struct
    {
        int align;
        float size, tracking;
        float width;     // expected return
        float firstLeft; // expected left edge of the first quad
    } cases[] = {
        { 0, 44, 0, ab, 200 - 3 },
        { 1, 44, 2, ab + 4, 200 - (ab + 4) / 2 - 3 },
        { 2, 44, 2, ab + 4, 200 - (ab + 4) - 3 },
        { 0, 22, 1, ab / 2 + 2, 200 - 1.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "align " << c.align << " size " << c.size);
        // Returns the same Gfx with its lists emptied, so each case reads from quad 0.
        builtGfx(); // empties the lists
        EXPECT_NEAR(g.text("AB", 200, 0, c.size, kWhite, 1, c.align, 1, c.tracking), c.width,
                    1e-3f);
        EXPECT_NEAR(quadLeft(g, 0), c.firstLeft, 1e-3f);
        // The second letter follows after the first one's scaled advance plus tracking.
        const float k = c.size / 44.0f;
        EXPECT_NEAR(quadLeft(g, 1) - quadLeft(g, 0), glyph(g, 1, 'A').advance * k + c.tracking,
                    1e-3f);
    }
}

TEST(GfxText, BytesOutsidePrintableAsciiDrawAsQuestionMarks)
{
    Gfx& g = builtGfx();
    const auto& q = glyph(g, 1, '?');
    // "é" in UTF-8 is two bytes: two question marks.
    const float width = g.text("\xC3\xA9", 0, 0, 44, kWhite, 1, 0, 1, 0);
    EXPECT_FLOAT_EQ(width, 2 * q.advance);
    ASSERT_EQ(g.vertices.size(), 12u * kV);
    // Field 6 of each quad's first vertex is its u, and both quads start at the '?' glyph's s0.
    EXPECT_FLOAT_EQ(g.vertices[6], q.s0);
    EXPECT_FLOAT_EQ(g.vertices[6 * kV + 6], q.s0);
}

TEST(GfxText, GlyphsReachTheScreen)
{
    auto* session = lirntest::glSession();
    ASSERT_NE(session, nullptr);
    Gfx& g = builtGfx();
    const lirn::Palette black { "black", {}, {}, {}, { 0, 0, 0 }, false };
    const int w = lirntest::kGlWidth, h = lirntest::kGlHeight;
    g.beginScene(w, h);
    // Font 1 at size 88, twice its atlas size, so the cell and ascent double.
    g.text("I", 100, 100, 88, kWhite, 1, 0, 1, 0);
    g.endScene(black, 0, 0, 0, session->targetFramebuffer(), w, h);
    const auto frame = session->readFrame();

    // A row through the middle of the capital crosses its stem within the cell.
    const int row = 100 + static_cast<int>(g.fonts[1].ascent * 2 * 0.6f);
    int brightest = 0;
    for (int x = 94; x < 94 + static_cast<int>(glyph(g, 1, 'I').cellW * 2); ++x)
        brightest = std::max(brightest, lirntest::brightness(lirntest::pixelAt(frame, x, row)));
    EXPECT_GT(brightest, 600);
    // (100, 60) is above the text and (300, row) far right of it: both must be untouched black.
    EXPECT_EQ(lirntest::brightness(lirntest::pixelAt(frame, 100, 60)), 0);
    EXPECT_EQ(lirntest::brightness(lirntest::pixelAt(frame, 300, row)), 0);
}

// Labels and small figures are drawn at a sixth to a fourteenth of the atlas size: every stroke
// must survive, wherever the text falls between pixels, and no neighbouring cell may bleed in.
TEST(GfxText, SmallTextKeepsItsStrokesAndNothingElse)
{
    auto* session = lirntest::glSession();
    ASSERT_NE(session, nullptr);
    Gfx& g = builtGfx();
    const lirn::Palette black { "black", {}, {}, {}, { 0, 0, 0 }, false };
    const int w = lirntest::kGlWidth, h = lirntest::kGlHeight;
    const struct
    {
        int font;
        float size;
    } cases[] = { { 0, 6.3f }, { 0, 9 }, { 1, 5.6f }, { 1, 7 }, { 1, 10 } };
    // Five rows of sizes by eight columns. Each column moves 60 pixels plus one more eighth of a
    // pixel in x and y, sampling every sub-pixel phase.
    g.beginScene(w, h);
    for (int c = 0; c < 5; ++c)
        for (int k = 0; k < 8; ++k) // eighths of a pixel
            g.text("-", 40.0f + 60 * k + k / 8.0f, 40.0f + 60 * c + k / 8.0f, cases[c].size, kWhite,
                   1, 0, cases[c].font, 0);
    g.endScene(black, 0, 0, 0, session->targetFramebuffer(), w, h);
    const auto frame = session->readFrame();
    for (int c = 0; c < 5; ++c)
        for (int k = 0; k < 8; ++k)
        {
            SCOPED_TRACE(testing::Message() << "font " << cases[c].font << " size " << cases[c].size
                                            << " offset " << k);
            const int x0 = 40 + 60 * k, y0 = 40 + 60 * c;
            int inCell = 0, around = 0;
            for (int y = y0 - 8; y < y0 + 20; ++y)
                for (int x = x0 - 8; x < x0 + 20; ++x)
                {
                    const int b = lirntest::brightness(lirntest::pixelAt(frame, x, y));
                    // The cell box spans from one pixel left of x0 to x0 + size across, and size +
                    // 1 rows down from y0. Everything else within 8 to 20 pixels is the surround,
                    // and each keeps its own maximum brightness.
                    const bool cell = x >= x0 - 1 && x < x0 + static_cast<int>(cases[c].size) &&
                                      y >= y0 && y < y0 + static_cast<int>(cases[c].size) + 1;
                    (cell ? inCell : around) = std::max(cell ? inCell : around, b);
                }
            EXPECT_GT(inCell, 75) << "the minus is there (plain filtering left 0 at some offsets)";
            EXPECT_LT(around, 30) << "and nothing beside it";
        }
}
