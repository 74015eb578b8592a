// Each full-size pass of a canvas frame on Mesa's software rasteriser, timed alone (the GL
// work finished before and after): the scene's clear, the star cells, the bright pass with its
// four blurs, the composite with and without stars, the read-back of a film frame, and the
// software composite with its read-back and bloom (what a film frame costs there instead). What a
// canvas frame costs beyond these is its tiles (lirn-bench-canvas). Prints the median of each
// at 1080 x 1920 and 1920 x 1080, in wall time and in CPU time of all the process's threads (the
// steadier figure on a busy machine); judges nothing. An argument sets the runs per pass.

#include "Gfx.h"
#include "HeadlessRenderer.h"
#include "Palettes.h"
#include "SoftComposite.h"

#include <juce_events/juce_events.h>
#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

using namespace juce::gl;

namespace
{
int runs = 60;
constexpr float kGlow = 1.05f, kStars = 0.85f;

double cpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double>& values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

struct Timing
{
    double wall = 0.0, cpu = 0.0;
};

// Median milliseconds of `pass`, each run finished before it starts and before it is timed.
template <typename Pass> Timing medianMs(Pass&& pass)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i)
    {
        glFinish();
        const auto start = Clock::now();
        const double startCpu = cpuMs();
        pass(i);
        glFinish();
        cpu.push_back(cpuMs() - startCpu);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return { median(wall), median(cpu) };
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

    const auto clear = medianMs([&](int) { gfx.beginScene(w, h); });
    fill();
    const auto cells = medianMs([&](int i) { gfx.drawStarCells(w, h, i / 30.0f); });
    const auto bloom = medianMs([&](int) { gfx.bloomPass(); });
    const auto composite = medianMs(
        [&](int) {
            gfx.compositePass(palette, kGlow, kStars, target, { 0, 0, w, h });
        });
    const auto plain = medianMs(
        [&](int) {
            gfx.compositePass(palette, kGlow, 0.0f, target, { 0, 0, w, h });
        });
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    const auto readBack = medianMs(
        [&](int)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        });
    gfx.drawStarCells(w, h, 0.5f);
    lirn::CompositeInputs inputs;
    const auto softRead =
        medianMs([&](int) { inputs = gfx.readComposite(palette, kGlow, kStars); });
    lirn::FilmPlanes planes;
    planes.resize(w, h);
    const auto soft = medianMs(
        [&](int)
        {
            gfx.rowSplit.run(h / 2, [&](int first, int end)
                             { lirn::softCompositeFilm(inputs, planes, first, end); });
        });
    const auto whole = medianMs(
        [&](int i)
        {
            gfx.beginScene(w, h);
            gfx.endScene(palette, kGlow, i / 30.0f, kStars, target, w, h);
        });
    gfx.release();
    renderer.close();

    std::printf("passes at %4d x %4d, median ms of wall time / of CPU time\n", w, h);
    const std::pair<const char*, Timing> rows[] = {
        { "clear", clear },
        { "star cells", cells },
        { "bright pass and blurs", bloom },
        { "composite", composite },
        { "composite without stars", plain },
        { "film read-back", readBack },
        { "software read-back and bloom", softRead },
        { "software composite into planes", soft },
        { "empty scene, clear to composite", whole },
    };
    for (const auto& [name, t] : rows)
        std::printf("  %-32s %6.2f / %6.2f\n", name, t.wall, t.cpu);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    if (argc > 1)
        runs = std::max(1, std::atoi(argv[1]));
    return measure(1080, 1920) && measure(1920, 1080) ? 0 : 1;
}
