// The processor as a host drives it, window and all: the host opens the plug-in's window,
// plays, closes it, plays on, and opens it again. The loudness meters must have measured every
// block, whether a window was open or not, exactly as lirn-analyze measures the same audio.
#include "Editor.h"
#include "FileAnalysis.h"
#include "HeadlessRenderer.h"
#include "Processor.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

using namespace lirn::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 480;

juce::AudioProcessorEditor* makeEditor(LirnProcessor& p)
{
    return new LirnEditor(p);
}

// Programme-like material: band-limited noise over a bass and chord of sines, in sections.
Stereo programme(double seconds, double level, uint32_t seed)
{
    Stereo s = lowPassed(noise(kRate, seconds, level, seed), kRate, 3000.0);
    const Stereo bass = sineSegments(kRate, 55.0, { { 20.0 * std::log10(level) - 6.0, seconds } });
    const Stereo chord =
        sineSegments(kRate, 440.0, { { 20.0 * std::log10(level) - 12.0, seconds } });
    for (size_t i = 0; i < s.size(); ++i)
    {
        s.L[i] += bass.L[i] + chord.L[i];
        s.R[i] += bass.R[i] - chord.R[i];
    }
    return s;
}

class HostedWindow : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(display.open()) << display.error; }
    void TearDown() override
    {
        closeWindow();
        display.close();
    }

    // The window as a host opens it. Its canvas draws into a headless context in place of the
    // screen, one frame per step, so the frames run here rather than on a display's thread.
    void openWindow()
    {
        window.reset(processor->createEditorIfNeeded());
        ASSERT_NE(window, nullptr);
        display.attach(dynamic_cast<LirnEditor&>(*window).canvas);
    }

    void closeWindow()
    {
        if (window == nullptr)
            return;
        display.detach();
        window.reset();
    }

    // Plays in host blocks, a frame every second of audio while the window is open, and waits
    // while the history is full: a real-time host would never outrun its reader.
    void play(const Stereo& s)
    {
        juce::AudioBuffer<float> block(2, kBlock);
        juce::MidiBuffer midi;
        for (size_t start = 0; start + kBlock <= s.size(); start += kBlock)
        {
            block.copyFrom(0, 0, s.L.data() + start, kBlock);
            block.copyFrom(1, 0, s.R.data() + start, kBlock);
            processor->processBlock(block, midi);
            if ((start / kBlock) % 100 == 99)
            {
                ASSERT_TRUE(stepUntil([&] { return pendingEvents() < 100; }))
                    << "nothing drains the history at " << start / kRate << " s";
            }
        }
        meter.add(s.L.data(), s.R.data(), static_cast<int>(s.size()));
    }

    int pendingEvents() const
    {
        const auto& a = processor->analyzer;
        const int n = a.histWrite.load() - a.histRead.load();
        return n < 0 ? n + lirn::Analyzer::kHistSize : n;
    }

    // One frame while the window is open, otherwise a short wait for the processor's timer.
    void step()
    {
        if (window != nullptr)
            display.renderFrame(1.0 / 60.0);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    template <class Condition> bool stepUntil(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (step(); ! condition(); step())
            if (std::chrono::steady_clock::now() > deadline)
                return false;
        return true;
    }

    lirn::HeadlessRenderer display { 640, 360 };
    std::unique_ptr<LirnProcessor> processor = std::make_unique<LirnProcessor>(makeEditor);
    std::unique_ptr<juce::AudioProcessorEditor> window;
    lirn::ProgrammeMeter meter { kRate, 2 };
};
} // namespace

TEST_F(HostedWindow, LoudnessIsMeasuredWhetherTheWindowIsOpenOrNot)
{
    processor->prepareToPlay(kRate, kBlock);
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_NO_FATAL_FAILURE(play(programme(20.0, 0.3, 1u)));
    closeWindow();
    // Longer than the history holds: without a reader it would fill and drop the newest.
    ASSERT_NO_FATAL_FAILURE(play(programme(240.0, 0.1, 2u)));
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_NO_FATAL_FAILURE(play(programme(20.0, 0.5, 3u)));
    ASSERT_TRUE(stepUntil([&] { return pendingEvents() == 0; }));

    const auto expected = meter.finish();
    const std::lock_guard<std::mutex> held(processor->meterSession.lock);
    const auto& data = processor->meterSession.data;
    EXPECT_EQ(data.eventsTaken, 2800) << "every 100 ms block of the 280 s played";
    EXPECT_FLOAT_EQ(data.integrated, expected.integratedLufs);
    EXPECT_FLOAT_EQ(data.lra, expected.lraLu);
    EXPECT_FLOAT_EQ(data.momentaryMax, expected.momentaryMaxLufs);
}
