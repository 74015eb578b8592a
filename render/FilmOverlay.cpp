/*
 * Paints a film's overlay. overlayLayout places the shade, card, title and artist of a template
 * relative to the film's shorter side. paintFilmOverlay draws them, and the optional mark, into a
 * transparent ARGB image. straightRgba turns that image into straight-alpha RGBA bytes, and
 * overlayBounds finds the smallest box holding every non-transparent pixel, so only that part
 * needs uploading and blending.
 */
#include "FilmOverlay.h"

#include "FontFallback.h"
#include "TextOrder.h"

#include <algorithm>
#include <cmath>

namespace lirn
{
namespace
{
// Indices into look.templateIndex. kJustVisuals and any unknown index fall to the default case of
// overlayLayout, which leaves every area empty.
enum Template
{
    kJustVisuals = 0,
    kCoverCard = 1,
    kBottomStrip = 2,
    kTitleOnly = 3
};

const juce::Colour kSoftWhite = juce::Colours::white.withAlpha(0.72f);

juce::Colour colourOf(const RGB& c, float alpha)
{
    return juce::Colour::fromFloatRGBA(c.r, c.g, c.b, alpha);
}

// dim darkens the whole frame evenly. The shade is a vertical black gradient from its top alpha to
// its bottom alpha inside its rectangle.
void fillShade(juce::Graphics& g, const OverlayLayout& layout)
{
    if (layout.dim > 0.0f)
        g.fillAll(juce::Colours::black.withAlpha(layout.dim));
    if (layout.shade.isEmpty())
        return;
    const auto& r = layout.shade;
    g.setGradientFill(juce::ColourGradient(
        juce::Colours::black.withAlpha(layout.shadeTopAlpha), r.getX(), r.getY(),
        juce::Colours::black.withAlpha(layout.shadeBottomAlpha), r.getX(), r.getBottom(), false));
    g.fillRect(r);
}

void drawCard(juce::Graphics& g, juce::Rectangle<float> r, float u, const OverlayLook& look,
              const Palette& palette)
{
    const float a = r.getWidth();
    const float k = 0.045f * a;
    // Six rounded rectangles of black at 15/255, each larger and lower than the last, stack into a
    // soft shadow that is darkest close to the card.
    for (int i = 6; i >= 1; --i)
    {
        const float e = 0.004f * i * u;
        g.setColour(juce::Colour::fromRGBA(0, 0, 0, 15));
        g.fillRoundedRectangle(r.expanded(e).translated(0.0f, 0.006f * i * u), k + i);
    }

    {
        const juce::Graphics::ScopedSaveState saved(g);
        juce::Path clip;
        clip.addRoundedRectangle(r, k);
        g.reduceClipRegion(clip);
        if (look.artwork.isValid())
        {
            const auto& art = look.artwork;
            // The artwork covers the card: the larger of the two ratios makes the shorter side
            // fill it. A 400-pixel card and 800 x 600 art give s = 0.667, so the art is 533 x 400,
            // centred, and the rounded clip crops the overflow.
            const float s = std::max(a / art.getWidth(), a / art.getHeight());
            const float iw = art.getWidth() * s, ih = art.getHeight() * s;
            g.setOpacity(std::clamp(look.artAlpha, 0.1f, 1.0f));
            g.drawImageTransformed(art, juce::AffineTransform::scale(s).translated(
                                            r.getCentreX() - iw / 2, r.getCentreY() - ih / 2));
        }
        else
        {
            g.setGradientFill(juce::ColourGradient(colourOf(palette.c2, 0.9f), r.getTopLeft(),
                                                   colourOf(palette.c3, 1.0f), r.getBottomRight(),
                                                   false));
            g.fillRect(r);
            g.setColour(juce::Colours::black.withAlpha(0.35f));
            g.fillRect(r);
            g.setColour(juce::Colours::white.withAlpha(0.85f));
            g.setFont(juce::Font(0.13f * a, juce::Font::bold));
            g.drawText("LIRN", r, juce::Justification::centred, false);
        }
    }
    g.setColour(juce::Colours::white.withAlpha(0.14f));
    g.drawRoundedRectangle(r, k, std::max(0.0015f * u, 1.0f));
}

// A title is one run of text: a newline or another control character would break it into
// lines that run into the artist's, so each becomes a space.
juce::String oneLine(const juce::String& text)
{
    juce::String out;
    out.preallocateBytes(text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // The C0 controls, DEL, the C1 controls, and the Unicode line and paragraph separators.
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
        out += control ? static_cast<juce::juce_wchar>(' ') : c;
    }
    return out;
}

// Text in up to `lines` lines of an area. Characters the font lacks are drawn in an installed
// font that has them, the whole shrunk until it fits.
void drawFitted(juce::Graphics& g, const juce::String& text, const juce::Font& font,
                juce::Colour colour, juce::Rectangle<int> area, bool centred, int lines)
{
    const auto runs = fontRuns(text, font.getTypefacePtr()->getName());
    const auto align = centred ? juce::Justification::centredTop : juce::Justification::topLeft;
    // When one run uses the font itself, the plain fitted text is used; it may squeeze glyphs to
    // 0.8 of their width.
    if (runs.size() == 1 && runs.front().family.isEmpty())
    {
        g.setColour(colour);
        g.setFont(font);
        g.drawFittedText(text, area, align, lines, 0.8f);
        return;
    }
    constexpr float kSmallest = 0.5f;
    // Otherwise the text is laid out at scales 1, 0.9, 0.81 and so on. When the next step would
    // fall below 0.5, the layout at 0.9^6 ≈ 0.53 is drawn even if it overflows, so there are at
    // most seven layouts.
    for (float scale = 1.0f;; scale *= 0.9f)
    {
        juce::AttributedString shaped;
        shaped.setJustification(centred ? juce::Justification::horizontallyCentred
                                        : juce::Justification::left);
        for (const auto& run : runs)
        {
            const auto face = run.family.isEmpty()
                                  ? font
                                  : juce::Font(run.family, font.getHeight(), font.getStyleFlags());
            shaped.append(text.substring(run.start, run.start + run.length),
                          face.withHeight(font.getHeight() * scale), colour);
        }
        juce::TextLayout layout;
        layout.createLayout(shaped, static_cast<float>(area.getWidth()));
        const bool fits = layout.getNumLines() <= lines &&
                          layout.getHeight() <= static_cast<float>(area.getHeight());
        if (fits || scale * 0.9f < kSmallest)
        {
            layout.draw(g, area.toFloat());
            return;
        }
    }
}

void drawTexts(juce::Graphics& g, const OverlayLayout& layout, const OverlayLook& look)
{
    // The title may wrap to two lines, the artist to one. Both are made single runs first, so only
    // wrapping breaks them.
    if (look.title.isNotEmpty())
        drawFitted(g, visualOrder(oneLine(look.title)),
                   juce::Font(layout.titleSize, juce::Font::bold), juce::Colours::white,
                   layout.title.toNearestInt(), layout.centred, 2);
    if (look.artist.isNotEmpty())
        drawFitted(g, visualOrder(oneLine(look.artist)),
                   juce::Font(layout.artistSize, juce::Font::plain), kSoftWhite,
                   layout.artist.toNearestInt(), layout.centred, 1);
}

// "MADE WITH LIRN", tracked, its last letter ending 0.045u from the right and bottom edges.
void drawMark(juce::Graphics& g, int w, int h, float u)
{
    const juce::String mark = "MADE WITH LIRN";
    const float f = 0.022f * u;
    const juce::Font font(f, juce::Font::bold);
    const float tracking = 0.25f * f;
    const float width = font.getStringWidthFloat(mark);
    // The 14 letters have 13 gaps of tracking, so the run is the string's width plus 13 tracking
    // wide, and starting here ends it 0.045u from the right. Letters are drawn one at a time
    // because the tracking goes between them.
    float x = w - 0.045f * u - (13.0f * tracking + width);
    const float baseline = std::trunc(h - 0.045f * u);
    g.setFont(font);
    g.setColour(juce::Colours::white.withAlpha(0.55f));
    for (int i = 0; i < mark.length(); ++i)
    {
        const juce::String letter = mark.substring(i, i + 1);
        g.drawSingleLineText(letter, juce::roundToInt(x), juce::roundToInt(baseline));
        x += font.getStringWidthFloat(letter) + tracking;
    }
}
} // namespace

OverlayLayout overlayLayout(int templateIndex, int w, int h)
{
    OverlayLayout l;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // Every measure scales with u, the frame's shorter side, so a template looks the same in any
    // resolution of the same shape.
    const float u = std::min(fw, fh);
    switch (templateIndex)
    {
        case kTitleOnly:
            l.shade = { 0.0f, 0.0f, fw, 0.4f * fh };
            l.shadeTopAlpha = 0.6f;
            l.title = { 0.08f * u, 0.08f * u, fw - 0.16f * u, 0.26f * u };
            l.titleSize = 0.085f * u;
            l.artist = { 0.08f * u, 0.35f * u, fw - 0.16f * u, 0.06f * u };
            l.artistSize = 0.036f * u;
            break;
        case kBottomStrip:
        {
            // The strip is 42% of the height on a landscape frame and 30% otherwise. On 1080 x
            // 1920, the card side a is 172.8 and its top is 1920 - 75.6 - 172.8 = 1671.6, so
            // tilesClear is 248.4 + 37.8 = 286.2.
            const float sh = fh < fw ? 0.42f * fh : 0.3f * fh;
            l.shade = { 0.0f, fh - sh, fw, sh };
            l.shadeBottomAlpha = 0.82f;
            const float a = 0.16f * u;
            l.card = { 0.07f * u, fh - 0.07f * u - a, a, a };
            const float x = 0.07f * u + a + 0.035f * u;
            const float width = fw - (0.07f * u + a) - 0.105f * u;
            l.title = { x, l.card.getY() + 0.06f * a, width, 0.6f * a };
            l.titleSize = 0.052f * u;
            l.artist = { x, l.card.getY() + 0.66f * a, width, 0.3f * a };
            l.artistSize = 0.03f * u;
            l.tilesClear = fh - l.card.getY() + 0.035f * u;
            break;
        }
        case kCoverCard:
            l.dim = 0.25f;
            if (fh < fw)
            {
                const float a = 0.46f * fh;
                l.card = { 0.08f * fw, (fh - a) / 2.0f, a, a };
                const float x = 0.08f * fw + a + 0.05f * fw;
                const float width = 0.92f * fw - (0.08f * fw + a) - 0.05f * fw;
                l.title = { x, l.card.getY() + 0.12f * a, width, 0.5f * a };
                l.titleSize = 0.075f * fh;
                l.artist = { x, l.card.getY() + 0.66f * a, width, 0.2f * a };
                l.artistSize = 0.04f * fh;
            }
            else
            {
                // The card gives way on a square frame, so that the artist line under the title
                // still ends inside the frame.
                const float a = std::min(0.58f * fw, 0.745f * fh - 0.23f * fw);
                l.card = { (fw - a) / 2.0f, 0.17f * fh, a, a };
                l.title = { 0.08f * fw, 0.17f * fh + a + 0.035f * fh, 0.84f * fw, 0.17f * fw };
                l.titleSize = 0.062f * fw;
                l.artist = { 0.08f * fw, l.title.getY() + 0.17f * fw, 0.84f * fw, 0.06f * fw };
                l.artistSize = 0.034f * fw;
                l.centred = true;
            }
            break;
        default: break;
    }
    return l;
}

juce::Image paintFilmOverlay(int w, int h, const OverlayLook& look, const Palette& palette)
{
    // Nothing to paint gives a null image. kJustVisuals with the mark still paints the mark alone.
    if ((look.templateIndex == kJustVisuals && ! look.showMark) || w <= 0 || h <= 0)
        return {};
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    const float u = static_cast<float>(std::min(w, h));
    const auto layout = overlayLayout(look.templateIndex, w, h);
    fillShade(g, layout);
    if (! layout.card.isEmpty())
        drawCard(g, layout.card, u, look, palette);
    drawTexts(g, layout, look);
    if (look.showMark)
        drawMark(g, w, h, u);
    return image;
}

std::vector<unsigned char> straightRgba(const juce::Image& image)
{
    const int w = image.getWidth(), h = image.getHeight();
    std::vector<unsigned char> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    const juce::Image argb = image.convertedToFormat(juce::Image::ARGB);
    const juce::Image::BitmapData bits(argb, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
    {
        const auto* row = bits.getLinePointer(y);
        auto* o = &out[static_cast<size_t>(y) * static_cast<size_t>(w) * 4];
        for (int x = 0; x < w; ++x, row += bits.pixelStride, o += 4)
        {
            // JUCE keeps ARGB premultiplied, bytes B, G, R, A in memory.
            const unsigned a = row[3];
            if (a == 0)
                continue;
            // Premultiplied colour is divided back by alpha, rounded to nearest and capped at 255.
            // With a = 128 and c = 64, (16320 + 64) / 128 = 128. Fully transparent pixels stay
            // all-zero bytes.
            const auto straight = [a](unsigned c) { return std::min(255u, (c * 255 + a / 2) / a); };
            // Memory holds B, G, R, A, so the bytes are reordered to R, G, B, A.
            o[0] = static_cast<unsigned char>(straight(row[2]));
            o[1] = static_cast<unsigned char>(straight(row[1]));
            o[2] = static_cast<unsigned char>(straight(row[0]));
            o[3] = static_cast<unsigned char>(a);
        }
    }
    return out;
}

// A pixel counts as set when any of its four bytes is non-zero. Each row contributes its first and
// last set pixel. A buffer shorter than w * h * 4, or one with no set pixel, gives an empty box.
juce::Rectangle<int> overlayBounds(const std::vector<unsigned char>& rgba, int w, int h)
{
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
        return {};
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
    {
        const unsigned char* row =
            rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        auto clear = [row](int x)
        { return (row[4 * x] | row[4 * x + 1] | row[4 * x + 2] | row[4 * x + 3]) == 0; };
        int first = 0;
        while (first < w && clear(first))
            ++first;
        if (first == w)
            continue;
        int last = w - 1;
        // This loop always stops, because the scan above already found a set pixel in this row.
        while (clear(last))
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0)
        return {};
    // Set pixels in rows 1600 to 1919 from x 40 to 1039 give {40, 1600, 1000, 320}.
    return { left, top, right - left + 1, bottom - top + 1 };
}

} // namespace lirn
