// The processor's threads at work together: the audio callback writes the analysis while a
// render thread reads it into features and meter data and asks for resets, and the processor's
// own timer stands in for the render thread once frames stop. CI runs this under
// ThreadSanitizer, where anything shared without an atomic or a lock is reported.
#include "Features.h"
#include "Processor.h"
#include "Signals.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace lirn::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 480;
// The render side's frames while the audio plays: enough for several resets of each kind.
constexpr int kFrames = 120;

// Plays `seconds` of a stereo signal through the callback in host-sized blocks.
void play(LirnProcessor& p, const Stereo& s)
{
    juce::AudioBuffer<float> block(2, kBlock);
    juce::MidiBuffer midi;
    for (size_t start = 0; start + kBlock <= s.size(); start += kBlock)
    {
        block.copyFrom(0, 0, s.L.data() + start, kBlock);
        block.copyFrom(1, 0, s.R.data() + start, kBlock);
        p.processBlock(block, midi);
    }
}

} // namespace

TEST(ProcessorThreads, CallbackFramesResetsAndTheTimerShareTheAnalysisSafely)
{
    auto p = std::make_unique<LirnProcessor>();
    p->prepareToPlay(kRate, kBlock);
    const Stereo music = noise(kRate, 8.0, 0.5, 77u);

    std::atomic<bool> playing { true };
    std::atomic<int> frames { 0 };
    std::thread audio(
        [&]
        {
            // On until the render side has had its frames: a loaded machine may run this thread
            // alone for a while.
            do
                play(*p, music);
            while (frames.load() < kFrames);
            playing = false;
        });

    // The render thread's side of a window: features, meter data, clicks on RESET, a file load.
    lirn::Features features;
    std::atomic<bool> meterResetRequest { false };
    double now = 1.0;
    while (playing.load())
    {
        features.update(p->analyzer, now, p->host.transport(), 1.0f);
        {
            const std::lock_guard<std::mutex> held(p->meterSession.lock);
            p->meterSession.frameUpdate(p->analyzer, p->host.info(), 0, meterResetRequest,
                                        1.0 / 60.0);
        }
        const int frame = ++frames;
        if (frame % 25 == 0)
            meterResetRequest = true;
        else if (frame % 40 == 0)
            p->analyzer.resetRequest = true;
        auto films = p->copyFilmFiles();
        films.lastPath = "frame " + juce::String(frame);
        p->setFilmFiles(films);
        now += 1.0 / 60.0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    audio.join();
    EXPECT_GE(frames.load(), kFrames);

    // The window's last frame asks for a reset; then the window is gone and the timer keeps
    // measuring what is played next.
    meterResetRequest = true;
    {
        const std::lock_guard<std::mutex> held(p->meterSession.lock);
        p->meterSession.frameUpdate(p->analyzer, p->host.info(), 0, meterResetRequest, 0.0);
    }
    play(*p, sineSegments(kRate, 997.0, { { -20.0, 10.0 } }));
    ASSERT_TRUE(
        waitFor([&] { return p->analyzer.histRead.load() == p->analyzer.histWrite.load(); }))
        << "the timer drains the history while no frame does";
    ASSERT_TRUE(waitFor(
        [&]
        {
            const std::lock_guard<std::mutex> held(p->meterSession.lock);
            return p->meterSession.data.history.size() == 100;
        }))
        << "exactly the 10 s played after the reset";
    const std::lock_guard<std::mutex> held(p->meterSession.lock);
    EXPECT_NEAR(p->meterSession.data.integratedCalc, -20.0f, 0.1f);
}
