#pragma once

#include "Gfx.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace lirn::analyze
{

// The report's text: no size falls below what a phone shows legibly.
constexpr float kMinTextPx = 11.0f;
constexpr int kMono = 0, kSans = 1, kBold = 2; // the drawing layer's fonts

/** The drawing layer with the report's scale `u` (1 at 1600 x 900). */
struct Painter
{
    Gfx& g;
    const Palette& palette;
    float u;

    float px(float size) const { return std::max(size * u, kMinTextPx); }

    float width(const juce::String& s, float size, int font, float tracking = 0.0f) const
    {
        const auto& f = g.fonts[font];
        float total = 0.0f;
        for (const char c : s.toStdString())
        {
            const auto code = static_cast<unsigned char>(c);
            total +=
                f.glyphs[(code >= 32 && code <= 126 ? code : '?') - 32].advance * size / f.height +
                tracking;
        }
        return total;
    }

    float text(const juce::String& s, float x, float y, float size, RGB c, float a, int align,
               int font, float tracking = 0.0f)
    {
        return g.text(s.toRawUTF8(), x, y, size, c, a, align, font, tracking);
    }

    void dashed(float x0, float x1, float y, float dash, RGB c, float a)
    {
        for (float x = x0; x < x1; x += 2.0f * dash)
            g.rect(x, y, std::min(dash, x1 - x), std::max(1.0f, u), c, a);
    }
};

/** A level with one decimal and its unit, or "--.-" when absent. */
juce::String level(float v, const char* unit);

/** `s` cut to `room` pixels, ending in "..." when cut. */
juce::String fitted(const Painter& p, juce::String s, float size, int font, float room);

} // namespace lirn::analyze
