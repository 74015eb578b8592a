// A live 1080 x 1920 film of "3 x 3" with nine contents, driven in real time at 60 frames/s on
// the headless renderer while music-like audio feeds the analyzer and the recorder: frames
// offered, written and dropped, and the render thread's time per frame with and without the
// film. Prints; judges nothing.

#include "BenchMusic.h"
#include "Canvas.h"
#include "Contents.h"
#include "HeadlessRenderer.h"
#include "VideoRec.h"

#include <juce_events/juce_events.h>
#include <juce_opengl/juce_opengl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
// 800 samples per frame at 48 kHz are exactly 1/60 s, matching kFps.
constexpr double kRate = lirn::bench::kMusicRate;
constexpr int kFps = 60;
constexpr int kSamplesPerFrame = 800;
constexpr int kLayout3x3 = 14;
// The renderer's window size; the film is requested separately at 1080 × 1920.
constexpr int kWindowW = 1100, kWindowH = 680;

/** The recorder behind the canvas, as the app has it. */
class RecorderSink : public lirn::FilmSink
{
public:
    explicit RecorderSink(std::string filmPath) : path(std::move(filmPath)) {}
    // Hands out one start request per setting of wanted, clearing the flag so the canvas starts
    // the film once.
    std::optional<lirn::FilmRequest> takeStart() override
    {
        if (! wanted)
            return std::nullopt;
        wanted = false;
        return lirn::FilmRequest { 1080, 1920, {} };
    }
    // Reports a stop request once and clears it.
    bool takeStop() override { return std::exchange(stopWanted, false); }
    bool open(int w, int h) override
    {
        // Opens the recorder with the film size, the music's rate and 60 fps, in the live queue
        // mode.
        return rec.start(path.c_str(), w, h, kRate, kFps, true, lirnfilm::QueueMode::live);
    }
    bool recording() const override { return rec.recording.load(); }
    void push(const lirn::FilmPlanes& frame, double seconds) override
    {
        rec.pushFrame(frame.luma.data(), frame.chroma.data(), frame.width, frame.height, seconds);
    }
    void stop() override { rec.stop(); }
    // Nothing needs polling here.
    void poll() override {}

    lirnfilm::VideoRec rec;
    std::string path;
    bool wanted = false, stopWanted = false;
};

// frames stays 0 when no headless context could be made, and main treats that as failure.
struct Run
{
    double msPerFrame = 0.0;
    int frames = 0;
    lirnfilm::FilmStats stats;
};

Run run(lirn::AnalysisSession& analysis, double seconds, bool film, const std::string& path)
{
    Run result;
    lirn::HeadlessRenderer renderer(kWindowW, kWindowH);
    if (! renderer.open())
    {
        std::fprintf(stderr, "headless GL: %s\n", renderer.error.c_str());
        return result;
    }
    lirn::Canvas canvas(analysis.source(), lirn::allContents());
    RecorderSink sink(path);
    canvas.film = &sink;
    canvas.layoutIndex = kLayout3x3;
    {
        const juce::ScopedLock sl(canvas.lock);
        canvas.pendingTiles = { 100, 102, 104, 36, 37, 38, 39, 41, 106 };
        canvas.tilesDirty = true;
    }
    renderer.attach(canvas);
    // The canvas runs on the real clock, as the window's render thread does.
    canvas.timeSource = [] { return juce::Time::getMillisecondCounterHiRes() / 1000.0; };
    // wanted is set after attach, so the canvas sees the start request on its first frame.
    sink.wanted = film;

    std::vector<float> L(kSamplesPerFrame), R(kSamplesPerFrame), interleaved(2 * kSamplesPerFrame);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    double busy = 0.0;
    int64_t fed = 0;
    // Runs until the wall time is used up, not for a fixed frame count.
    for (int n = 0; std::chrono::duration<double>(Clock::now() - start).count() < seconds; ++n)
    {
        // The audio that played during this frame, as the audio thread would hand it over.
        lirn::bench::music(L, R, fed);
        // fed carries the absolute sample index, so the music continues from frame to frame.
        fed += kSamplesPerFrame;
        analysis.analyzer.process(L.data(), R.data(), kSamplesPerFrame);
        for (int i = 0; i < kSamplesPerFrame; ++i)
        {
            interleaved[2 * i] = L[i];
            interleaved[2 * i + 1] = R[i];
        }
        // The same audio, interleaved L R, goes to the recorder on every frame, in both runs.
        sink.rec.pushAudio(interleaved.data(), kSamplesPerFrame);

        // Only rendering and glFinish count toward busy; the audio work and the sleep do not.
        const auto before = Clock::now();
        renderer.renderFrame(0.0);
        juce::gl::glFinish();
        busy += std::chrono::duration<double>(Clock::now() - before).count();
        result.frames += 1;
        // Each frame sleeps until an absolute deadline, start + (n + 1)/60 s, so lateness does not
        // accumulate; a frame that overruns its deadline returns at once.
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>((n + 1.0) / kFps)));
    }
    // One more frame is rendered after the stop request so the canvas picks it up through
    // takeStop.
    sink.stopWanted = true;
    renderer.renderFrame(0.0);
    renderer.detach();
    // Only a filmed run waits, polling every 20 ms, until the recorder reports it has finished.
    while (film && ! sink.rec.finished.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // std::max avoids dividing by zero when no frame was rendered.
    result.msPerFrame = 1000.0 * busy / std::max(result.frames, 1);
    result.stats = sink.rec.stats();
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    // The run length in seconds defaults to 60; a non-numeric argument gives 0, no frames are
    // rendered, and the benchmark exits with status 1.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    auto analysis = std::make_unique<lirn::AnalysisSession>();
    analysis->analyzer.prepare(kRate);
    const auto path = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("lirn-film-bench.mp4")
                          .getFullPathName()
                          .toStdString();
    // Both runs share one analysis session and one path; the plain run goes first, and the film is
    // deleted afterwards.
    const auto plain = run(*analysis, seconds, false, path);
    const auto filmed = run(*analysis, seconds, true, path);
    std::remove(path.c_str());
    if (plain.frames == 0 || filmed.frames == 0)
        return 1;
    std::printf("window %d x %d, 3 x 3 of nine contents, %.0f s at %d frames/s\n", kWindowW,
                kWindowH, seconds, kFps);
    std::printf("  without a film: %d frames, render thread %.2f ms per frame\n", plain.frames,
                plain.msPerFrame);
    std::printf("  1080 x 1920 live film: %d frames, render thread %.2f ms per frame\n",
                filmed.frames, filmed.msPerFrame);
    std::printf("  film frames offered %lld, written %lld, dropped %lld\n",
                static_cast<long long>(filmed.stats.offered),
                static_cast<long long>(filmed.stats.written),
                static_cast<long long>(filmed.stats.dropped));
    return 0;
}
