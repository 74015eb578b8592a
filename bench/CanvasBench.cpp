// Headless canvas frames per second: glow and stars on, empty tiles, on Mesa's software
// rasteriser through EGL. Each frame is finished before the next, as a display would force.
// Prints; judges nothing.

#include "Canvas.h"
#include "HeadlessRenderer.h"
#include "Processor.h"

#include <juce_events/juce_events.h>
#include <juce_opengl/juce_opengl.h>

#include <chrono>
#include <cstdio>

namespace
{
constexpr int kWarmUp = 10;
constexpr double kSeconds = 3.0;

bool measure(LirnProcessor& processor, int width, int height)
{
    lirn::HeadlessRenderer renderer(width, height);
    if (! renderer.open())
    {
        std::fprintf(stderr, "headless GL: %s\n", renderer.error.c_str());
        return false;
    }
    lirn::Canvas canvas(processor);
    canvas.glow = 1.05f;
    canvas.stars = 0.85f;
    {
        const juce::ScopedLock sl(canvas.lock);
        canvas.pendingTiles.assign(4, -1);
        canvas.tilesDirty = true;
    }
    renderer.attach(canvas);
    for (int i = 0; i < kWarmUp; ++i)
        renderer.renderFrame();
    juce::gl::glFinish();

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int frames = 0;
    double elapsed = 0.0;
    while (elapsed < kSeconds)
    {
        renderer.renderFrame();
        juce::gl::glFinish();
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    std::printf("canvas %4d x %4d: %6.1f frames/s (%6.2f ms a frame, %d frames)\n", width, height,
                frames / elapsed, 1000.0 * elapsed / frames, frames);
    renderer.detach();
    return true;
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    LirnProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    const bool ok = measure(processor, 1100, 680) && measure(processor, 1080, 1920);
    return ok ? 0 : 1;
}
