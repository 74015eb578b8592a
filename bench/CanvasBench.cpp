// Headless canvas frames per second with glow and stars on, on Mesa's software rasteriser
// through EGL: empty tiles, then "3 x 3" filled with meters and meter visuals, then "3 x 3"
// twice over the ten meters 104 to 113, then "3 x 3" with the nine heaviest particle, geometric
// and organic visuals and with the nine heaviest landscapes and traces, while pink-ish noise feeds
// the analyzer. Each frame is finished before the next, as a display would force. Prints; judges
// nothing.

#include "Canvas.h"
#include "Contents.h"
#include "HeadlessRenderer.h"

#include <juce_events/juce_events.h>
#include <juce_opengl/juce_opengl.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kWarmUp = 10;
constexpr double kSeconds = 3.0;
constexpr int kSamplesPerFrame = 800; // 60 fps at 48 kHz
constexpr int kLayout2x2 = 9, kLayout3x3 = 14;

// Low-passed noise so the meters and visuals have something to show.
void feed(lirn::AnalysisSession& analysis, juce::Random& random)
{
    static float l = 0.0f, r = 0.0f;
    float L[kSamplesPerFrame], R[kSamplesPerFrame];
    for (int i = 0; i < kSamplesPerFrame; ++i)
    {
        l += 0.2f * (0.5f * (2.0f * random.nextFloat() - 1.0f) - l);
        r += 0.2f * (0.5f * (2.0f * random.nextFloat() - 1.0f) - r);
        L[i] = l;
        R[i] = r;
    }
    analysis.analyzer.process(L, R, kSamplesPerFrame);
}

// Frames per second, or 0 when no headless context can be made.
double measure(lirn::AnalysisSession& analysis, int width, int height, int layout,
               const std::vector<int>& tiles)
{
    lirn::HeadlessRenderer renderer(width, height);
    if (! renderer.open())
    {
        std::fprintf(stderr, "headless GL: %s\n", renderer.error.c_str());
        return 0.0;
    }
    lirn::Canvas canvas(analysis.source(), lirn::allContents());
    canvas.glow = 1.05f;
    canvas.stars = 0.85f;
    canvas.layoutIndex = layout;
    {
        const juce::ScopedLock sl(canvas.lock);
        canvas.pendingTiles = tiles;
        canvas.tilesDirty = true;
    }
    renderer.attach(canvas);
    juce::Random random(5);
    for (int i = 0; i < kWarmUp; ++i)
    {
        feed(analysis, random);
        renderer.renderFrame();
    }
    juce::gl::glFinish();

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int frames = 0;
    double elapsed = 0.0;
    while (elapsed < kSeconds)
    {
        feed(analysis, random);
        renderer.renderFrame();
        juce::gl::glFinish();
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    renderer.detach();
    return frames / elapsed;
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto analysis = std::make_unique<lirn::AnalysisSession>();
    analysis->analyzer.prepare(48000.0);
    const std::vector<int> filled { 100, 101, 102, 103, 36, 37, 38, 39, 41 };
    const std::vector<int> tenMeters { 104, 105, 106, 107, 108, 109, 110, 111, 112 };
    // The nine particle, geometric and organic visuals that take the most CPU per draw.
    const std::vector<int> heavyVisuals { 12, 10, 28, 22, 14, 19, 20, 21, 32 };
    // Likewise of the spectrum landscapes and the waveform traces.
    const std::vector<int> heavyTraces { 13, 0, 5, 2, 15, 6, 16, 3, 35 };
    for (const auto& [w, h] : { std::pair { 1100, 680 }, std::pair { 1080, 1920 } })
    {
        const double empty = measure(*analysis, w, h, kLayout2x2, std::vector<int>(4, -1));
        const double full = measure(*analysis, w, h, kLayout3x3, filled);
        // Nine of the ten in one page, then the tenth with eight of them.
        const double meters = measure(*analysis, w, h, kLayout3x3, tenMeters);
        const double metersPlusOne =
            measure(*analysis, w, h, kLayout3x3, { 113, 104, 105, 106, 107, 108, 109, 110, 111 });
        const double visuals = measure(*analysis, w, h, kLayout3x3, heavyVisuals);
        const double traces = measure(*analysis, w, h, kLayout3x3, heavyTraces);
        if (empty <= 0.0 || full <= 0.0 || meters <= 0.0 || metersPlusOne <= 0.0 ||
            visuals <= 0.0 || traces <= 0.0)
            return 1;
        std::printf(
            "canvas %4d x %4d: empty %6.1f frames/s (%5.2f ms), 3 x 3 filled %6.1f frames/s "
            "(%5.2f ms), ratio %.2f\n",
            w, h, empty, 1000.0 / empty, full, 1000.0 / full, full / empty);
        std::printf("canvas %4d x %4d: 3 x 3 meters 104-112 %6.1f frames/s (%5.2f ms), "
                    "113 and 104-111 %6.1f frames/s (%5.2f ms)\n",
                    w, h, meters, 1000.0 / meters, metersPlusOne, 1000.0 / metersPlusOne);
        std::printf("canvas %4d x %4d: 3 x 3 heaviest particle, geometric and organic visuals "
                    "%6.1f frames/s (%5.2f ms), ratio to empty %.2f\n",
                    w, h, visuals, 1000.0 / visuals, visuals / empty);
        std::printf("canvas %4d x %4d: 3 x 3 heaviest landscapes and traces %6.1f frames/s "
                    "(%5.2f ms), ratio to empty %.2f\n",
                    w, h, traces, 1000.0 / traces, traces / empty);
    }
    return 0;
}
