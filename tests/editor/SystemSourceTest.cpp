// The system-audio source from the editor's side, against a private sound server: the source
// the window starts with, a failed start, and what the tick does while the capture runs.
#include "EditorRig.h"
#include "PulseServer.h"

#include <gtest/gtest.h>

using namespace lirn::test;

namespace
{
constexpr auto kStandalone = juce::AudioProcessor::wrapperType_Standalone;

const char* const kNoPulse = "pulseaudio is not installed: the system-audio tests need it";
} // namespace

TEST(SystemSource, TheStoredSourceOrTheEnvironmentStartsTheCaptureQuietly)
{
    // Without the pulseaudio program there is no private server to run these cases against.
    if (! PulseServer::installed())
        GTEST_SKIP() << kNoPulse;
    PulseServer server;
    ASSERT_TRUE(server.ok());
    struct Case
    {
        const char* environment; // nullptr: not set
        int stored;
        bool system;
    };
    // A set LIRN_SOURCE decides on its own: "1" selects system over a stored 0, while "0" and
    // "system" both give input over a stored 1. Only when the variable is unset does the stored
    // value decide.
    for (const auto& c : { Case { "1", 0, true }, Case { nullptr, 1, true }, Case { "0", 1, false },
                           Case { "system", 1, false }, Case { nullptr, 0, false } })
    {
        SCOPED_TRACE(testing::Message()
                     << (c.environment ? c.environment : "unset") << " over " << c.stored);
        // A fresh home per case, so the source stored in one case never carries into the next.
        FreshHome home;
        ScopedEnv source("LIRN_SOURCE", c.environment);
        {
            juce::SharedResourcePointer<LirnPrefs> prefs;
            prefs->file.setValue("source", c.stored);
            EditorRig rig(kStandalone);
            auto& e = *rig.editor;
            EXPECT_EQ(rig.processor->source.load(), c.system ? 1 : 0);
            EXPECT_EQ(rig.processor->systemAudio.isRunning(), c.system);
            EXPECT_EQ(e.bar.sourceButton.label, c.system ? "SYSTEM" : "INPUT");
            EXPECT_EQ(e.bar.sourceButton.accent, c.system);
            EXPECT_TRUE(e.bar.flashText().isEmpty()) << "a start-up source is quiet";
        }
    }
}

TEST(SystemSource, AFailedStartStaysOnTheInputAndSaysWhyWhenAsked)
{
    FreshHome home;
    // The socket path does not exist, so no server is reachable and this test needs no skip.
    ScopedEnv noServer("PULSE_SERVER", "unix:/nonexistent/lirn/native");
    ScopedEnv source("LIRN_SOURCE", "1");
    EditorRig rig(kStandalone);
    auto& e = *rig.editor;
    // The start-up request for system audio fails and falls back to the input without a flash.
    EXPECT_EQ(rig.processor->source.load(), 0);
    EXPECT_EQ(e.bar.sourceButton.label, "INPUT");
    EXPECT_TRUE(e.bar.flashText().isEmpty());

    // A click tries again and, unlike the start-up attempt, flashes the reason.
    e.bar.sourceButton.onClick();
    EXPECT_EQ(rig.processor->source.load(), 0);
    EXPECT_EQ(e.bar.flashText(),
              "system audio: no sound server running: system audio needs PulseAudio "
              "or PipeWire");
    // The stored source stays on input.
    EXPECT_EQ(e.prefs->file.getIntValue("source", -1), 0);
}

TEST(SystemSource, TheTickFollowsTheOutputAndHintsWhenNothingArrives)
{
    if (! PulseServer::installed())
        GTEST_SKIP() << kNoPulse;
    PulseServer server;
    ASSERT_TRUE(server.ok());
    FreshHome home;
    EditorRig rig(kStandalone);
    auto& e = *rig.editor;
    auto& capture = rig.processor->systemAudio;
    // false marks a request that is not from start-up, so a message is flashed.
    e.transport.applySource(1, false);
    ASSERT_TRUE(capture.isRunning()) << capture.error;
    EXPECT_EQ(e.bar.flashText(), "listening to everything this computer plays");
    EXPECT_EQ(e.prefs->file.getIntValue("source", -1), 1);

    // This simulates the capture reporting that the output device changed; the tick must clear the
    // flag and keep capturing.
    capture.deviceChanged = true;
    e.timerCallback();
    EXPECT_TRUE(capture.isRunning());
    EXPECT_FALSE(capture.deviceChanged.load());
    EXPECT_EQ(e.bar.flashText(), "output device changed, following it");

    // An idle null sink sends nothing: 5 s later the hint shows, once per start.
    ASSERT_EQ(capture.framesSeen(), 0);
    // A tick 5.5 s ahead passes the 5 s mark with no frames seen.
    e.transport.tick(nowSeconds() + 5.5);
    EXPECT_TRUE(e.bar.flashText().startsWith("no system audio arriving: play something"))
        << e.bar.flashText();
    e.bar.flash({}, 0.0);
    // The hint has been shown once, so the next tick stays quiet.
    e.timerCallback();
    EXPECT_TRUE(e.bar.flashText().isEmpty()) << "shown once per start";

    // The click switches back to input and stops the capture.
    e.bar.sourceButton.onClick();
    EXPECT_FALSE(capture.isRunning());
    EXPECT_EQ(e.bar.sourceButton.label, "INPUT");
    EXPECT_EQ(e.bar.flashText(), "listening to the audio input");
}

TEST(SystemSource, APlugInNeverCaptures)
{
    FreshHome home;
    EditorRig rig(juce::AudioProcessor::wrapperType_VST3);
    // A plug-in wrapper ignores the request, leaving the source on input and the capture stopped.
    rig.editor->transport.applySource(1, false);
    EXPECT_EQ(rig.processor->source.load(), 0);
    EXPECT_FALSE(rig.processor->systemAudio.isRunning());
}
