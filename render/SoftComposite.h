#pragma once

#include "Palettes.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace lirn
{

/** What the software composite reads, as the GL composite would: the scene and its bloom as
    read back (premultiplied RGBA bytes, rows bottom-up), the star cells as RGBA floats, and the
    dither tile with the frame's shift. */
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
};

/** Rows [first, end) of the composite into `out`: width x height BGRA bytes, rows bottom-up
    as GL reads them back. The same picture as the GL composite to within a step of 8 bits, for
    a renderer whose composite is slower than the CPU's. */
void softCompositeRows(const CompositeInputs& in, uint8_t* out, int first, int end);

/** Blends straight-alpha RGBA `overlay` (box-sized, top row first) over the film frame `out`
    (as softCompositeRows writes it) at `box`, measured from the frame's top. */
void blendOverlay(uint8_t* out, int width, int height, const uint8_t* overlay,
                  juce::Rectangle<int> box);

} // namespace lirn
