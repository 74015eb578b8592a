#pragma once

#include "Content.h"
#include "GlSession.h"
#include "MeterData.h"
#include "Palettes.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lirntest
{

// Distinct stops so a pixel tells which palette position drew it; black background.
const lirn::Palette kTestPalette {
    "test", { 0, 0, 1 }, { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, 0 }, false
};

/** A context for one tile of the shared session's frame. */
inline lirn::Ctx meterCtx(lirn::Gfx& g, const lirn::MeterData& md, std::vector<lirn::Hit>& hits,
                          float x, float y, float w, float h,
                          const lirn::Features* features = nullptr)
{
    lirn::Ctx ctx { g };
    ctx.meters = &md;
    ctx.features = features;
    ctx.palette = &kTestPalette;
    ctx.x = x;
    ctx.y = y;
    ctx.w = w;
    ctx.h = h;
    ctx.dt = 1.0f / 60.0f;
    ctx.speed = ctx.sensitivity = 1;
    ctx.lineWeight = 1;
    ctx.ui = lirn::tileUi(w, h);
    ctx.hits = &hits;
    return ctx;
}

struct Drawn
{
    juce::Image frame;
    std::vector<lirn::Hit> hits;
    unsigned glError = 0;
};

/** Draws one meter into a fresh scene on black, without stars (and without glow unless told),
    and reads it back. */
inline Drawn drawMeter(lirn::Content& meter, const lirn::MeterData& md, float x = 0, float y = 0,
                       float w = kGlWidth, float h = kGlHeight,
                       const lirn::Features* features = nullptr,
                       const lirn::Palette& palette = kTestPalette, float glow = 0)
{
    Drawn d;
    auto* session = glSession();
    if (session == nullptr)
        return d;
    lirn::Gfx& g = builtGfx();
    while (juce::gl::glGetError() != juce::gl::GL_NO_ERROR)
    {
    }
    g.beginScene(kGlWidth, kGlHeight);
    auto ctx = meterCtx(g, md, d.hits, x, y, w, h, features);
    ctx.palette = &palette;
    meter.draw(ctx);
    g.endScene(palette, glow, 0, 0, session->targetFramebuffer(), kGlWidth, kGlHeight);
    d.glError = juce::gl::glGetError();
    d.frame = session->readFrame();
    return d;
}

/** The brightest pixel of a small box, for marks whose exact pixel row depends on rounding. */
inline Px brightestNear(const juce::Image& f, float cx, float cy, int radius = 1)
{
    Px best;
    for (int y = static_cast<int>(cy) - radius; y <= static_cast<int>(cy) + radius; ++y)
        for (int x = static_cast<int>(cx) - radius; x <= static_cast<int>(cx) + radius; ++x)
            if (x >= 0 && y >= 0 && x < f.getWidth() && y < f.getHeight() &&
                brightness(pixelAt(f, x, y)) > brightness(best))
                best = pixelAt(f, x, y);
    return best;
}

inline bool isRed(Px p)
{
    return p.r > 140 && p.g < 110 && p.b < 110;
}

inline bool isGreen(Px p)
{
    return p.g > 150 && p.r < 100 && p.b < 100;
}

/** Whether any pixel of a box passes a test (for text whose glyph pixels are not fixed). */
template <typename Pred>
bool anyIn(const juce::Image& f, float x0, float y0, float x1, float y1, Pred pred)
{
    for (int y = std::max(0, static_cast<int>(y0));
         y < std::min(f.getHeight(), static_cast<int>(y1)); ++y)
        for (int x = std::max(0, static_cast<int>(x0));
             x < std::min(f.getWidth(), static_cast<int>(x1)); ++x)
            if (pred(pixelAt(f, x, y)))
                return true;
    return false;
}

} // namespace lirntest
