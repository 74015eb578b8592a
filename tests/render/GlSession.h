#pragma once

#include "Gfx.h"
#include "HeadlessRenderer.h"

#include <juce_graphics/juce_graphics.h>

namespace lirntest
{

constexpr int kGlWidth = 1100;
constexpr int kGlHeight = 680;

/** One headless context for the whole program, current on the test thread; null with a
    failed assertion recorded when EGL cannot provide one. */
lirn::HeadlessRenderer* glSession();

/** A drawing layer built (programs and atlas) in the shared context, with empty lists. */
lirn::Gfx& builtGfx();

/** 0..255 channels of a pixel of a read-back frame. */
struct Px
{
    int r = 0, g = 0, b = 0;
};
Px pixelAt(const juce::Image& image, int x, int y);

/** Brightness sum of a pixel, for comparisons. */
inline int brightness(Px p)
{
    return p.r + p.g + p.b;
}

} // namespace lirntest
