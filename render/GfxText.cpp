/*
 * Renders text from one texture atlas that holds printable ASCII in three fonts. prepareAtlas
 * measures each glyph, packs the cells row by row and draws the glyphs white into atlasImage. It
 * also stores each glyph's cell size, advance and texture coordinates in fonts. buildAtlas uploads
 * that image as a mipmapped alpha texture, and text scales the stored metrics to emit one textured
 * quad per character, so prepareAtlas must run before buildAtlas, and both before text.
 */
#include "Gfx.h"

#include <cmath>

using namespace juce::gl;

namespace lirn
{
namespace
{
// Index 0 gives the monospaced face at 88, 2 gives bold sans at 44, and any other index gives
// plain sans at 44; these are the atlas's own sizes, which text scales from.
juce::Font atlasFont(int index)
{
    if (index == 0)
        return juce::Font(juce::Font::getDefaultMonospacedFontName(), 88.0f, juce::Font::plain);
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), 44.0f,
                      index == 2 ? juce::Font::bold : juce::Font::plain);
}

// Width of the inked glyphs of a one-character string laid out at the origin.
float glyphAdvance(const juce::Font& font, char c)
{
    juce::GlyphArrangement arrangement;
    arrangement.addCurtailedLineOfText(font, juce::String::charToString(c), 0.0f, 0.0f, 1.0e10f,
                                       false);
    juce::Rectangle<float> bounds;
    bool any = false;
    for (int i = 0; i < arrangement.getNumGlyphs(); ++i)
    {
        const auto b = arrangement.getGlyph(i).getBounds();
        // Glyphs with empty bounds are skipped so they cannot stretch the union; if no glyph has
        // ink the width is 0.
        if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
            continue;
        bounds = any ? bounds.getUnion(b) : b;
        any = true;
    }
    return any ? bounds.getWidth() : 0.0f;
}

struct CellPos
{
    int x = 0, y = 0;
};

// Text is drawn down to a sixteenth of the atlas size: mipmap levels down to 1/16 with
// trilinear sampling keep thin strokes, and empty texels between the cells keep the smaller
// levels from bleeding one glyph into the next.
constexpr int kAtlasLevels = 4;
// 2 << 4 is 32 texels, which still leaves 2 texels between cells at the 1/16 level.
constexpr int kCellGap = 2 << kAtlasLevels;
constexpr float kLodBias = -0.5f;
} // namespace

void Gfx::prepareAtlas()
{
    CellPos cells[3][96];
    int penX = 0, rowY = 0, tallest = 0;
    for (int fi = 0; fi < 3; ++fi)
    {
        const juce::Font font = atlasFont(fi);
        FontMetrics& m = fonts[fi];
        m.height = font.getHeight();
        m.ascent = font.getAscent();
        m.lineHeight = m.height;
        // One texel of margin above and below the font; the baseline is drawn at the rounded
        // ascent plus one from the cell top.
        const int ch = static_cast<int>(std::ceil(m.height)) + 2;
        if (penX > 0) // each font starts on a new row
        {
            rowY += tallest;
            penX = 0;
            tallest = 0;
        }
        for (int c = 32; c <= 126; ++c)
        {
            const float advance = glyphAdvance(font, static_cast<char>(c));
            // Three texels of padding on each side of the ink; padX records the left one, which
            // the glyph is drawn at and text steps back over. An advance of 20.3 gives a cell 27
            // wide.
            const int cw = static_cast<int>(std::ceil(advance)) + 6;
            if (penX + cw >= kAtlasWidth + 1)
            {
                rowY += tallest;
                penX = 0;
                tallest = 0;
            }
            cells[fi][c - 32] = { penX, rowY };
            Glyph& g = m.glyphs[c - 32];
            g.cellW = static_cast<float>(cw);
            g.cellH = static_cast<float>(ch);
            g.advance = advance;
            g.padX = 3.0f;
            penX += cw + kCellGap;
            // The gap follows every cell and is added to the row's height, so it separates rows as
            // well as columns.
            tallest = std::max(tallest, ch + kCellGap);
        }
    }
    // Rounded up to a multiple of 16 so each of the four mipmap halvings is exact: 1000 becomes
    // 1008, which halves to 504, 252, 126 and 63.
    const int height = (rowY + tallest + 15) / 16 * 16;

    atlasImage = juce::Image(juce::Image::ARGB, kAtlasWidth, height, true);
    {
        juce::Graphics g(atlasImage);
        g.setColour(juce::Colours::white);
        for (int fi = 0; fi < 3; ++fi)
        {
            const juce::Font font = atlasFont(fi);
            g.setFont(font);
            const int baseline = juce::roundToInt(fonts[fi].ascent) + 1;
            for (int c = 32; c <= 126; ++c)
            {
                const CellPos p = cells[fi][c - 32];
                Glyph& glyph = fonts[fi].glyphs[c - 32];
                g.drawSingleLineText(juce::String::charToString(static_cast<juce::juce_wchar>(c)),
                                     p.x + 3, p.y + baseline);
                glyph.s0 = static_cast<float>(p.x) / kAtlasWidth;
                glyph.t0 = static_cast<float>(p.y) / static_cast<float>(height);
                glyph.s1 = (static_cast<float>(p.x) + glyph.cellW) / kAtlasWidth;
                glyph.t1 = (static_cast<float>(p.y) + glyph.cellH) / static_cast<float>(height);
            }
        }
    }
}

bool Gfx::buildAtlas()
{
    uploadAtlas(atlasImage);
    if (atlasTexture == 0)
        buildError = "OpenGL could not make the text atlas";
    return atlasTexture != 0;
}

void Gfx::uploadAtlas(const juce::Image& image)
{
    const int w = image.getWidth(), h = image.getHeight();
    // Every channel starts at 255 and only alpha is filled from the image, so the texture is white
    // with the glyph coverage in alpha, and the colour comes from each quad.
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    const juce::Image::BitmapData bits(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 +
                 3] = bits.getPixelColour(x, y).getAlpha();

    uploadRgba(atlasTexture, w, h, rgba.data(), false);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kAtlasLevels);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // Leans toward the larger level, so large figures stay as sharp as without mipmaps.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, kLodBias);
    glBindTexture(GL_TEXTURE_2D, 0);
}

float Gfx::text(const char* s, float x, float y, float size, RGB c, float a, int align, int font,
                float tracking)
{
    // Font indices outside 0..2 are clamped. k maps atlas units to the requested size: a size of
    // 22 in a font 44 high gives 0.5.
    const FontMetrics& F = fonts[juce::jlimit(0, 2, font)];
    const float k = size / F.height;
    // Bytes outside printable ASCII, such as each byte of UTF-8 text, draw as '?'.
    auto glyphOf = [&F](char ch) -> const Glyph&
    {
        const auto code = static_cast<unsigned char>(ch);
        return F.glyphs[(code >= 32 && code <= 126 ? code : '?') - 32];
    };

    // Measured first for alignment, and also the return value; it includes the tracking after the
    // last character.
    float total = 0.0f;
    for (const char* p = s; *p != 0; ++p)
        total += glyphOf(*p).advance * k + tracking;

    // align 1 centres on x, 2 ends at x, and any other value starts at x.
    float pen = align == 1 ? x - total * 0.5f : (align == 2 ? x - total : x);
    begin(3, atlasTexture);
    for (const char* p = s; *p != 0; ++p)
    {
        const Glyph& g = glyphOf(*p);
        // Stepping back by the scaled padding puts the glyph's ink, drawn padX into its cell, at
        // the pen.
        const float x0 = pen - g.padX * k;
        quad(x0, y, x0 + g.cellW * k, y + g.cellH * k, c, a, g.s0, g.t0, g.s1, g.t1, 0);
        pen += g.advance * k + tracking;
    }
    return total;
}

} // namespace lirn
