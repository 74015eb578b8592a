#pragma once

#include "Palettes.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace lirn
{

/** What a film's overlay shows: a template (0 just the visuals, 1 cover card, 2 bottom strip,
    3 title only), the texts, the artwork already decoded (null for the placeholder card), the
    mark and the artwork's opacity. */
struct OverlayLook
{
    int templateIndex = 0;
    juce::String title, artist;
    juce::Image artwork;
    bool showMark = false;
    float artAlpha = 1.0f;
};

/** Where a template puts its shade, card and texts on a w x h film. */
struct OverlayLayout
{
    /** Black over the whole frame at this alpha (the cover card's dimming). */
    float dim = 0.0f;
    /** A vertical gradient of black from shadeTopAlpha to shadeBottomAlpha over shade. */
    juce::Rectangle<float> shade;
    float shadeTopAlpha = 0.0f, shadeBottomAlpha = 0.0f;
    /** The artwork card; empty when the template has none. */
    juce::Rectangle<float> card;
    juce::Rectangle<float> title, artist;
    float titleSize = 0.0f, artistSize = 0.0f;
    bool centred = false;
    /** The band at the bottom that the tiles leave clear, so that the overlay's text and the
        figures of the tiles never lie over each other. */
    float tilesClear = 0.0f;
};

/** The layout of a template; templates outside 1..3 have only the mark. */
OverlayLayout overlayLayout(int templateIndex, int w, int h);

/** Paints a film's overlay, or returns a null image when the look shows nothing (template 0
    without the mark). Message thread: JUCE's glyph cache is not the render thread's to use. */
juce::Image paintFilmOverlay(int w, int h, const OverlayLook& look, const Palette& palette);

/** An ARGB image as straight-alpha RGBA bytes, top row first; transparent pixels all zero. */
std::vector<unsigned char> straightRgba(const juce::Image& image);

/** The smallest rectangle holding every pixel of w x h RGBA bytes that is not all zero; empty
    when the overlay is transparent everywhere. Blending the rest would change nothing. */
juce::Rectangle<int> overlayBounds(const std::vector<unsigned char>& rgba, int w, int h);

} // namespace lirn
