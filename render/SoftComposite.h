#pragma once

#include "FilmPlanes.h"
#include "Palettes.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace lirn
{

/** What the software composite reads, as the GL composite would: the scene and its bloom as
    read back (premultiplied RGBA bytes, rows bottom-up), the star cells as RGBA floats and the
    dither tile with the frame's shift; then the film's overlay (straight-alpha RGBA bytes of
    `overlayBox`, top row first, measured from the frame's top), if any. */
struct CompositeInputs
{
    const uint8_t* scene = nullptr;
    int width = 0, height = 0;
    const uint8_t* bloom = nullptr;
    int bloomW = 0, bloomH = 0;
    const float* starCells = nullptr;
    int cellsW = 0, cellsH = 0;
    const uint8_t* dither = nullptr;
    int ditherSide = 0, ditherShiftX = 0, ditherShiftY = 0;
    RGB background;
    float glow = 0.0f, stars = 0.0f;
    const uint8_t* overlay = nullptr;
    juce::Rectangle<int> overlayBox;
};

/** The film frame composited on the CPU, straight into its planes: the pairs of rows [first,
    end), counted from the top, of `out` (sized to the scene). The same picture as the GL
    composite with the overlay over it, to within a few 8-bit steps, for a renderer whose
    composite is slower than the CPU's. */
void softCompositeFilm(const CompositeInputs& in, FilmPlanes& out, int firstPair, int endPair);

} // namespace lirn
