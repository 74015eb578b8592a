// The stand-alone application's sources and transport: the file player from the window, the
// timeline, the INPUT / SYSTEM switch, and a file played from start-up.
#include "EditorRig.h"
#include "OutputDevice.h"
#include "ReadAhead.h"
#include "Signals.h"
#include "TestWav.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace lirn::test;

namespace
{
constexpr auto kStandalone = juce::AudioProcessor::wrapperType_Standalone;
constexpr auto kPlugin = juce::AudioProcessor::wrapperType_VST3;

// Every window test keeps its preferences in a scratch home.
class Sources : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File wav(const char* name, const Stereo& s, double rate, int channels = 2)
    {
        const auto f = folder.getChildFile(name);
        EXPECT_TRUE(writeFloatWav(f, s, rate, channels));
        return f;
    }

    juce::File folder = juce::File::createTempFile("lirn-sources");
    ScopedEnv home { "HOME", folder.getFullPathName().toRawUTF8() };
};

// The callback at the device's pace for `seconds`, with silence at the input.
void playFor(LirnProcessor& p, double seconds)
{
    juce::AudioBuffer<float> block(2, 480);
    juce::MidiBuffer midi;
    for (int i = 0; i < static_cast<int>(seconds * 100.0); ++i)
    {
        block.clear();
        p.processBlock(block, midi);
    }
}

juce::Colour pixel(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y);
}
} // namespace

TEST_F(Sources, OpeningPlayingPausingAndEjectingAFile)
{
    EditorRig rig(kStandalone);
    auto& e = *rig.editor;
    e.setSize(1100, 680);
    EXPECT_FALSE(e.bar.pauseButton.isVisible());
    EXPECT_FALSE(e.transport.timeline.isVisible());

    e.transport.loadFile(folder.getChildFile("missing.wav"));
    EXPECT_EQ(e.bar.flashText(), "could not open missing.wav: no such file");
    EXPECT_FALSE(rig.processor->player.loaded.load());

    rig.processor->analyzer.resetRequest = false;
    e.transport.loadFile(
        wav("Take 1.WAV", sineSegments(48000.0, 440.0, { { -12.0, 3.0 } }), 48000.0));
    EXPECT_EQ(e.bar.flashText(), "playing Take 1.WAV");
    EXPECT_TRUE(rig.processor->analyzer.resetRequest.load()) << "the readings start over";
    EXPECT_TRUE(e.bar.pauseButton.isVisible());
    EXPECT_TRUE(e.bar.ejectButton.isVisible());
    EXPECT_TRUE(e.transport.timeline.isVisible());
    EXPECT_EQ(e.transport.timeline.getBounds(), juce::Rectangle<int>(0, 34, 1100, 30));
    EXPECT_EQ(e.canvas.topInset.load(), 64);
    EXPECT_EQ(e.bar.pauseButton.label, "PAUSE");
    EXPECT_TRUE(e.bar.pauseButton.accent);

    // The button and the space key toggle; the tick follows the player either way.
    e.bar.pauseButton.onClick();
    EXPECT_FALSE(rig.processor->player.playing.load());
    EXPECT_EQ(e.bar.pauseButton.label, "PLAY");
    EXPECT_TRUE(e.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_TRUE(rig.processor->player.playing.load());
    EXPECT_EQ(e.bar.pauseButton.label, "PAUSE");
    rig.processor->playerPlayPause();
    e.timerCallback();
    EXPECT_EQ(e.bar.pauseButton.label, "PLAY");

    // Shift and control arrows seek by 5 and 30 seconds, within the file.
    EXPECT_TRUE(e.keyPressed(
        juce::KeyPress(juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NEAR(rig.processor->player.positionSeconds(), 2.95, 1e-4);
    EXPECT_TRUE(
        e.keyPressed(juce::KeyPress(juce::KeyPress::leftKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(rig.processor->player.positionSeconds(), 0.0);

    // Hiding the chrome hides the transport; showing it brings it back.
    e.showChrome(false);
    EXPECT_FALSE(e.bar.pauseButton.isVisible());
    EXPECT_FALSE(e.transport.timeline.isVisible());
    EXPECT_EQ(e.canvas.topInset.load(), 0);
    e.showChrome(true);
    EXPECT_TRUE(e.bar.pauseButton.isVisible());
    EXPECT_TRUE(e.transport.timeline.isVisible());

    e.bar.ejectButton.onClick();
    EXPECT_FALSE(rig.processor->player.loaded.load());
    EXPECT_EQ(e.bar.flashText(), "live input");
    EXPECT_FALSE(e.bar.pauseButton.isVisible());
    EXPECT_FALSE(e.transport.timeline.isVisible());
    EXPECT_EQ(e.canvas.topInset.load(), 34);
}

// With no output device no callback comes: the bar says so and where to choose one, the
// transport does not claim to play, and a film is refused rather than recorded empty.
TEST_F(Sources, NoOutputDeviceIsSaidAndNothingClaimsToPlay)
{
    static bool outputOpen = false;
    lirnStandaloneHasOutput = [] { return outputOpen; };
    EditorRig rig(kStandalone);
    auto& e = *rig.editor;
    e.setSize(1100, 680);
    e.transport.loadFile(
        wav("take.wav", sineSegments(48000.0, 440.0, { { -12.0, 3.0 } }), 48000.0));
    e.bar.expireFlash(nowSeconds() + 10.0);
    e.transport.tick(nowSeconds());
    EXPECT_EQ(e.bar.flashText(), lirn::kNoOutputDevice);
    EXPECT_EQ(e.bar.pauseButton.label, "PLAY");
    EXPECT_FALSE(e.bar.pauseButton.accent);

    e.transport.togglePlayback();
    EXPECT_TRUE(rig.processor->player.playing.load()) << "plays as soon as a device comes";
    e.films.startFilm(2);
    EXPECT_FALSE(rig.processor->filmStartRequest.load());
    EXPECT_EQ(e.bar.flashText(), juce::String("no film: ") + lirn::kNoOutputDevice);

    outputOpen = true;
    e.transport.tick(nowSeconds());
    EXPECT_EQ(e.bar.pauseButton.label, "PAUSE");
    EXPECT_TRUE(e.bar.pauseButton.accent);
    lirnStandaloneHasOutput = nullptr;
}

// Times and seeks count at the output rate: an 8 kHz file on the 48 kHz default is as long as
// it sounds.
TEST_F(Sources, TimelineSeeksAlongTheFile)
{
    EditorRig rig(kStandalone);
    auto& e = *rig.editor;
    e.setSize(1100, 680);
    auto& timeline = e.transport.timeline;
    timeline.seekTo(500);
    EXPECT_EQ(rig.processor->player.positionSeconds(), 0.0) << "nothing loaded";

    Stereo quiet;
    quiet.L.assign(8000 * 120, 0.01f);
    e.transport.loadFile(wav("long.wav", quiet, 8000.0, 1));
    ASSERT_TRUE(rig.processor->player.loaded.load());
    EXPECT_NEAR(rig.processor->player.lengthSeconds(), 120.0, 1e-4);
    struct Case
    {
        int x;
        double seconds;
    };
    for (const auto& c : { Case { 1100, 119.95 }, Case { 5000, 119.95 }, Case { -7, 0.0 },
                           Case { 550, 60.0 }, Case { 0, 0.0 } })
    {
        SCOPED_TRACE(c.x);
        timeline.seekTo(c.x);
        EXPECT_NEAR(rig.processor->player.positionSeconds(), c.seconds, 1e-4);
    }
}

// The waveform: the file's loud first half stands tall, its silent second half is a hairline;
// what has played is in the accent colour, the rest faint white.
TEST_F(Sources, TimelineDrawsTheWaveformAndThePlayHead)
{
    EditorRig rig(kStandalone);
    auto& e = *rig.editor;
    e.setSize(1100, 680);
    Stereo s = sineSegments(48000.0, 300.0, { { 0.0, 1.0 }, { -200.0, 1.0 } });
    e.transport.loadFile(wav("half.wav", s, 48000.0));
    ASSERT_TRUE(rig.processor->player.loaded.load());
    // The waveform comes with the count, on the reader's own thread.
    auto& player = rig.processor->player;
    ASSERT_TRUE(lirn::test::waitFor(
        [&]
        {
            player.refresh();
            return ! player.waveform.empty();
        }));
    rig.processor->playerSeek(0.5); // a quarter of the way
    e.transport.timeline.setSize(600, 30);
    const auto image = e.transport.timeline.createComponentSnapshot(
        e.transport.timeline.getLocalBounds(), true, 1.0f);

    const auto background = juce::Colour(0xFF0D0D12);
    const auto accent = paletteColour(lirn::kPalettes[e.canvas.paletteIndex.load()].c2);
    const int playX = static_cast<int>(std::lround(599 * 0.25));
    // Column 100 (loud, played), 250 (loud, ahead), 450 (silent): at 5 px above the middle.
    EXPECT_TRUE(pixel(image, 100, 10).getRed() > 0 || pixel(image, 100, 10).getGreen() > 0);
    EXPECT_LT(std::abs(pixel(image, 100, 10).getHue() - accent.getHue()), 0.05f);
    EXPECT_NEAR(pixel(image, 250, 10).getBrightness(), 0.24f, 0.05f) << "faint white";
    EXPECT_EQ(pixel(image, 450, 10), background) << "a silent column is a hairline";
    EXPECT_NE(pixel(image, 450, 15), background);
    EXPECT_EQ(pixel(image, playX, 4), juce::Colours::white) << "the play head";
}

TEST_F(Sources, SourceSwitchReportsWhatItListensTo)
{
    ScopedEnv noServer("PULSE_SERVER", "unix:/nonexistent/lirn/native");
    EditorRig rig(kStandalone);
    auto& e = *rig.editor;
    e.bar.sourceButton.onClick(); // to SYSTEM: no sound server here, so it falls back to the input
    EXPECT_EQ(rig.processor->source.load(), 0);
    EXPECT_TRUE(e.bar.flashText().startsWith("system audio: ")) << e.bar.flashText();
    EXPECT_EQ(e.bar.sourceButton.label, "INPUT");
    EXPECT_FALSE(e.bar.sourceButton.accent);

    e.transport.applySource(0, false);
    EXPECT_EQ(e.bar.flashText(), "listening to the audio input");
    EXPECT_EQ(e.prefs->file.getIntValue("source", -1), 0) << "remembered";

    e.bar.flash("", 0.0);
    e.transport.applySource(1, true);
    EXPECT_TRUE(e.bar.flashText().isEmpty()) << "quiet at start-up";
}

TEST_F(Sources, NothingOfItInAPluginHost)
{
    EditorRig rig(kPlugin);
    auto& e = *rig.editor;
    const auto f = wav("song.wav", sineSegments(48000.0, 440.0, { { -12.0, 1.0 } }), 48000.0);
    e.filesDropped({ f.getFullPathName() }, 10, 10);
    e.transport.loadFile(f);
    EXPECT_FALSE(rig.processor->player.loaded.load());
    EXPECT_FALSE(e.keyPressed(juce::KeyPress('o', {}, 'o')));
    EXPECT_EQ(e.transport.choosing(), false);
    rig.processor->source = 0;
    e.transport.applySource(1, false);
    EXPECT_EQ(rig.processor->source.load(), 0);
    EXPECT_TRUE(e.bar.flashText().isEmpty());
    EXPECT_FALSE(e.bar.sourceButton.isVisible());
}

TEST(Transport, OpenDialogListsEveryExtensionInBothCases)
{
    juce::StringArray patterns;
    patterns.addTokens(Transport::audioFilePatterns(), ";", {});
    for (const char* extension :
         { "wav", "aif", "aiff", "flac", "mp3", "m4a", "aac", "ogg", "caf", "wma", "mp4", "opus" })
    {
        const juce::String lower(extension);
        EXPECT_TRUE(patterns.contains("*." + lower, false)) << lower;
        EXPECT_TRUE(patterns.contains("*." + lower.toUpperCase(), false)) << lower;
        EXPECT_TRUE(Transport::isAudioFile("/music/TAKE." + lower.toUpperCase())) << lower;
    }
    // The dialog offers nothing that a drop would refuse.
    for (const auto& pattern : patterns)
        EXPECT_TRUE(Transport::isAudioFile("/m/a" + pattern.substring(1))) << pattern;
}

// The application as started with LIRN_AUDITION: the file plays from the first block, the
// meters move, and the window shows the transport.
TEST_F(Sources, AuditionFilePlaysFromStartUp)
{
    const auto f = wav("audition.wav", sineSegments(48000.0, 220.0, { { -14.0, 4.0 } }), 48000.0);
    struct Case
    {
        juce::String audition;
        const char* offline;
        bool plays;
    };
    const Case cases[] = {
        { f.getFullPathName(), nullptr, true },
        { folder.getChildFile("missing.flac").getFullPathName(), nullptr, false },
        { f.getFullPathName(), "1", false }, // an offline render reads it itself
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.audition + (c.offline != nullptr ? " offline" : ""));
        ScopedEnv audition("LIRN_AUDITION", c.audition.toRawUTF8()),
            offline("LIRN_OFFLINE", c.offline);
        EditorRig rig(kStandalone);
        auto& e = *rig.editor;
        ASSERT_EQ(rig.processor->player.loaded.load(), c.plays);
        rig.processor->prepareToPlay(48000.0, 480);
        if (c.plays)
        {
            ASSERT_TRUE(readAhead(rig.processor->player, 0.0, 1.0));
        }
        playFor(*rig.processor, 1.0);
        e.timerCallback();
        EXPECT_EQ(e.transport.timeline.isVisible(), c.plays);
        if (c.plays)
        {
            EXPECT_EQ(rig.processor->player.fileName, "audition.wav");
            EXPECT_NEAR(rig.processor->analyzer.momentary.load(), -14.7, 1.0)
                << "the meters hear the file";
            EXPECT_GT(rig.processor->player.positionSeconds(), 0.9);
        }
        else
        {
            EXPECT_LT(rig.processor->analyzer.momentary.load(), -60.0f);
        }
    }
}
