// Each full-size pass of a canvas frame on Mesa's software rasteriser, timed alone (the GL
// work finished before and after): the scene's clear, the star cells, the bright pass with its
// four blurs, the composite with and without stars, and the read-back of a film frame. What a
// canvas frame costs beyond these is its tiles (lirn-bench-canvas). Prints the median of each
// at 1080 x 1920 and 1920 x 1080; judges nothing.

#include "Gfx.h"
#include "HeadlessRenderer.h"
#include "Palettes.h"

#include <juce_events/juce_events.h>
#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace juce::gl;

namespace
{
constexpr int kRuns = 60;
constexpr float kGlow = 1.05f, kStars = 0.85f;

// Median milliseconds of `pass`, each run finished before it starts and before it is timed.
template <typename Pass> double medianMs(Pass&& pass)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i)
    {
        glFinish();
        const auto start = Clock::now();
        pass(i);
        glFinish();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
    return times[kRuns / 2];
}

bool measure(int w, int h)
{
    lirn::HeadlessRenderer renderer(w, h);
    lirn::Gfx gfx;
    if (! renderer.open() || ! gfx.buildShaders())
    {
        std::fprintf(stderr, "headless GL: %s%s\n", renderer.error.c_str(),
                     gfx.buildError.toRawUTF8());
        return false;
    }
    const auto& palette = lirn::paletteAt(0);
    const auto target = renderer.targetFramebuffer();
    // A few bright shapes, so the bright pass has something to find.
    auto fill = [&gfx, w, h]
    {
        for (int i = 0; i < 9; ++i)
            gfx.rect(static_cast<float>(i % 3) * w / 3.0f + 40,
                     static_cast<float>(i / 3) * h / 3.0f + 40, w / 6.0f, h / 6.0f, { 1, 1, 1 },
                     0.8f);
        gfx.flush();
        glDisable(GL_BLEND);
    };
    gfx.beginScene(w, h);
    fill();

    const double clear = medianMs([&](int) { gfx.beginScene(w, h); });
    fill();
    const double cells = medianMs([&](int i) { gfx.drawStarCells(w, h, i / 30.0f); });
    const double bloom = medianMs([&](int) { gfx.bloomPass(); });
    const double composite =
        medianMs([&](int) { gfx.compositePass(palette, kGlow, kStars, target, w, h); });
    const double plain =
        medianMs([&](int) { gfx.compositePass(palette, kGlow, 0.0f, target, w, h); });
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    const double readBack = medianMs(
        [&](int)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        });
    const double whole = medianMs(
        [&](int i)
        {
            gfx.beginScene(w, h);
            gfx.endScene(palette, kGlow, i / 30.0f, kStars, target, w, h);
        });
    gfx.release();
    renderer.close();

    std::printf("passes at %4d x %4d, median ms: clear %.2f, star cells %.2f, bright pass and "
                "blurs %.2f, composite %.2f (%.2f without stars), film read-back %.2f; an empty "
                "scene from clear to composite %.2f\n",
                w, h, clear, cells, bloom, composite, plain, readBack, whole);
    return true;
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    return measure(1080, 1920) && measure(1920, 1080) ? 0 : 1;
}
