// The file player inside the processor: what the audio callback plays, where the play position
// goes, and how it reads at a device rate other than the file's.
#include "Processor.h"
#include "ReadAhead.h"
#include "Signals.h"
#include "TestWav.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <sys/stat.h>
#include <thread>

using namespace lirn::test;

namespace
{
constexpr int kBlock = 480;
// The resampler reads a few samples ahead of what it has played; the position counts them.
constexpr double kLookAhead = 8.0;

std::unique_ptr<LirnProcessor> makeProcessor(double deviceRate)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    auto p = std::make_unique<LirnProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    p->prepareToPlay(deviceRate, kBlock);
    return p;
}

Stereo tone(double rate, double hz, double seconds)
{
    return sineSegments(rate, hz, { { -6.0, seconds } });
}

// A file plays while its reader counts it; wait for the count, as the timeline's timer does.
void counted(lirn::FilePlayer& player)
{
    ASSERT_TRUE(lirn::test::waitFor(
        [&]
        {
            player.refresh();
            return ! player.waveform.empty();
        }))
        << "the file was never counted";
}

// The callback's output for `samples`, block by block, with the input full of noise so that a
// block that is not the file's shows.
Stereo render(LirnProcessor& p, int samples)
{
    Stereo out;
    juce::AudioBuffer<float> block(2, kBlock);
    juce::MidiBuffer midi;
    const Stereo input = noise(48000.0, kBlock / 48000.0, 0.5, 3);
    for (int done = 0; done < samples; done += kBlock)
    {
        block.copyFrom(0, 0, input.L.data(), kBlock);
        block.copyFrom(1, 0, input.R.data(), kBlock);
        p.processBlock(block, midi);
        out.L.insert(out.L.end(), block.getReadPointer(0), block.getReadPointer(0) + kBlock);
        out.R.insert(out.R.end(), block.getReadPointer(1), block.getReadPointer(1) + kBlock);
    }
    return out;
}

float peak(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    float m = 0.0f;
    for (size_t i = from; i < std::min(to, x.size()); ++i)
        m = std::max(m, std::abs(x[i]));
    return m;
}

// Frequency from the upward zero crossings, interpolated.
double frequency(const std::vector<float>& x, double rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double at = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    return crossings > 0 ? crossings * rate / (last - first) : 0.0;
}

class FilePlayerTest : public ::testing::Test
{
protected:
    juce::File file(const char* name, const Stereo& s, double rate, int channels = 2)
    {
        auto f = folder.getChildFile(name);
        EXPECT_TRUE(writeFloatWav(f, s, rate, channels));
        return f;
    }

    juce::File folder = juce::File::createTempFile("lirn-player");
    void SetUp() override { ASSERT_TRUE(folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }
};
} // namespace

TEST_F(FilePlayerTest, OverviewOfShortSilentAndLongFiles)
{
    struct Case
    {
        const char* name;
        Stereo signal;
        std::vector<float> expectFirst; // the first columns; the rest as noted
        int nonZeroColumns;
    };
    Stereo ramp;
    ramp.L = { 0.0f, 0.25f, -1.0f, 0.5f };
    ramp.R = { 0.0f, 0.0f, 0.0f, 0.0f };
    const Case cases[] = {
        // One column per sample, square-root scaled to the loudest, zeros after them.
        { "short.wav", ramp, { 0.0f, 0.5f, 1.0f, std::sqrt(0.5f) }, 3 },
        { "silent.wav",
          Stereo { std::vector<float>(48000), std::vector<float>(48000) },
          { 0.0f },
          0 },
        // 300 Hz: each column holds one whole period.
        { "tone.wav", tone(48000.0, 300.0, 2.0), { 1.0f, 1.0f }, 600 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto p = makeProcessor(48000.0);
        ASSERT_TRUE(p->playerLoad(file(c.name, c.signal, 48000.0)));
        counted(p->player);
        const auto overview = p->player.waveform;
        ASSERT_EQ(overview.size(), 600u);
        for (size_t i = 0; i < c.expectFirst.size(); ++i)
            EXPECT_NEAR(overview[i], c.expectFirst[i], 1e-3) << "column " << i;
        int nonZero = 0;
        for (float v : overview)
        {
            EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
            nonZero += v > 0.0f ? 1 : 0;
        }
        EXPECT_EQ(nonZero, c.nonZeroColumns);
    }
}

TEST_F(FilePlayerTest, LoadPlaysAndRefusesWhatItCannotRead)
{
    auto p = makeProcessor(48000.0);
    auto& player = p->player;
    EXPECT_FALSE(player.readAhead.isThreadRunning()) << "no thread until a file is loaded";

    const auto good = file("Song Take.wav", tone(48000.0, 440.0, 3.0), 48000.0);
    ASSERT_TRUE(p->playerLoad(good));
    EXPECT_TRUE(player.loaded.load());
    EXPECT_TRUE(player.playing.load());
    EXPECT_TRUE(player.readAhead.isThreadRunning());
    EXPECT_EQ(player.copyFileName(), "Song Take.wav");
    EXPECT_NEAR(player.lengthSeconds(), 3.0, 1e-6);
    counted(player);
    EXPECT_EQ(player.waveform.size(), 600u);
    EXPECT_NEAR(player.lengthSeconds(), 3.0, 1e-6);
    EXPECT_EQ(player.positionSeconds(), 0.0);

    ASSERT_TRUE(readAhead(player, 0.0, 0.5));
    const auto out = render(*p, 24000);
    EXPECT_NEAR(peak(out.L), gainOf(-6.0), 1e-3) << "the file replaces the input";
    EXPECT_NEAR(frequency(out.L, 48000.0), 440.0, 0.5);
    EXPECT_NEAR(player.positionSeconds(), 0.5, 1e-3);

    // Files it cannot read leave the loaded one playing, and say why; a pipe nobody writes to is
    // refused at once, not waited on.
    auto garbage = folder.getChildFile("noise.wav");
    ASSERT_TRUE(garbage.replaceWithText("RIFF but not really a wave file"));
    auto empty = folder.getChildFile("empty.flac");
    ASSERT_TRUE(empty.create());
    auto fifo = folder.getChildFile("fifo.wav");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    struct Bad
    {
        juce::File file;
        const char* says;
    };
    for (const auto& bad : { Bad { garbage, "not an audio file" }, Bad { empty, "empty file" },
                             Bad { folder.getChildFile("missing.mp3"), "no such file" },
                             Bad { folder, "is a directory" }, Bad { fifo, "not a regular file" } })
    {
        SCOPED_TRACE(bad.file.getFileName());
        EXPECT_FALSE(p->playerLoad(bad.file));
        EXPECT_TRUE(player.loadError.startsWith(bad.says)) << player.loadError;
        EXPECT_TRUE(player.loaded.load());
        EXPECT_EQ(player.copyFileName(), "Song Take.wav");
        EXPECT_NEAR(player.lengthSeconds(), 3.0, 1e-6);
    }
}

TEST_F(FilePlayerTest, SeekKeepsAwayFromTheEnd)
{
    auto p = makeProcessor(48000.0);
    p->playerSeek(5.0);
    EXPECT_EQ(p->player.positionSeconds(), 0.0) << "nothing loaded: nothing happens";

    ASSERT_TRUE(p->playerLoad(file("ten.wav", tone(48000.0, 440.0, 10.0), 48000.0)));
    struct Case
    {
        double seconds, expect;
    };
    for (const auto& c : { Case { 4.25, 4.25 }, Case { -3.0, 0.0 }, Case { 10.0, 9.95 },
                           Case { 1e9, 9.95 }, Case { 0.0, 0.0 } })
    {
        SCOPED_TRACE(c.seconds);
        p->playerSeek(c.seconds);
        EXPECT_NEAR(p->player.positionSeconds(), c.expect, 1.0 / 48000.0);
        ASSERT_TRUE(readAhead(p->player, c.expect, c.expect + kBlock / 48000.0));
        // While the player's thread still settles the seek, a block is silent and leaves the
        // position where it is (a busy lock costs one silent block); the first that plays moves
        // it on by the block.
        const double at = p->player.positionSeconds();
        EXPECT_TRUE(waitFor(
            [&]
            {
                render(*p, kBlock);
                return p->player.positionSeconds() != at;
            }));
        EXPECT_NEAR(p->player.positionSeconds(), c.expect + kBlock / 48000.0, kLookAhead / 48000.0)
            << "the callback plays on from there";
    }
}

TEST_F(FilePlayerTest, PlaysInALoopUntilPausedOrEjected)
{
    auto p = makeProcessor(48000.0);
    ASSERT_TRUE(p->playerLoad(file("short.wav", tone(48000.0, 440.0, 0.2), 48000.0)));
    ASSERT_TRUE(readAhead(p->player, 0.0, 0.5));
    // Past the end it starts again from the top: no end state, no silence.
    auto out = render(*p, 24000);
    EXPECT_NEAR(p->player.positionSeconds(), 0.1, 1e-3);
    EXPECT_TRUE(p->player.playing.load());
    EXPECT_GT(peak(out.L, 19200, 24000), 0.4f);

    // Pause: one block fades out, then silence and a position that stands still.
    p->playerPlayPause();
    EXPECT_FALSE(p->player.playing.load());
    out = render(*p, 3 * kBlock);
    EXPECT_GT(peak(out.L, 0, 64), 0.1f);
    EXPECT_EQ(peak(out.L, 256), 0.0f);
    EXPECT_EQ(peak(out.R, 256), 0.0f);
    const double paused = p->player.positionSeconds();
    render(*p, 4 * kBlock);
    EXPECT_EQ(p->player.positionSeconds(), paused);

    p->playerPlayPause();
    EXPECT_TRUE(p->player.playing.load());
    out = render(*p, 2 * kBlock);
    EXPECT_GT(peak(out.L), 0.4f);
    EXPECT_NEAR(p->player.positionSeconds(), paused + 2.0 * kBlock / 48000.0, 1e-6);

    // Eject: back to empty, and the stand-alone application's output is silent again.
    p->playerEject();
    EXPECT_FALSE(p->player.loaded.load());
    EXPECT_FALSE(p->player.playing.load());
    EXPECT_TRUE(p->player.copyFileName().isEmpty());
    EXPECT_TRUE(p->player.waveform.empty());
    EXPECT_EQ(p->player.lengthSeconds(), 0.0);
    out = render(*p, kBlock);
    EXPECT_EQ(peak(out.L), 0.0f);
    p->playerPlayPause();
    EXPECT_FALSE(p->player.playing.load()) << "nothing to play";
}

// A file's header may claim more than it holds: the file plays at once, its length becomes what
// it holds once it is counted, and the loop starts again where the audio ends, with no gap.
TEST_F(FilePlayerTest, PlaysWhileCountedAndLoopsWhereTheAudioEnds)
{
    const auto f = file("claims.wav", tone(48000.0, 440.0, 1.0), 48000.0);
    juce::MemoryBlock bytes;
    ASSERT_TRUE(f.loadFileAsData(bytes));
    const auto* data = static_cast<const char*>(bytes.getData());
    const auto at = size_t(std::search(data, data + bytes.getSize(), "data", "data" + 4) - data);
    ASSERT_LT(at + 8, bytes.getSize());
    const uint32_t claim = 2 * 48000 * 2 * 4; // two seconds of stereo float
    for (size_t i = 0; i < 4; ++i)
        bytes[at + 4 + i] = static_cast<char>((claim >> (8 * i)) & 0xff);
    ASSERT_TRUE(f.replaceWithData(bytes.getData(), bytes.getSize()));

    auto p = makeProcessor(48000.0);
    ASSERT_TRUE(p->playerLoad(f));
    // Rendered in two parts, each within what the read-ahead thread holds.
    ASSERT_TRUE(readAhead(p->player, 0.0, 0.75));
    auto out = render(*p, 36000);
    ASSERT_TRUE(readAhead(p->player, 0.75, 1.5));
    append(out, render(*p, 36000));
    for (size_t block = 0; block < out.L.size(); block += kBlock)
        ASSERT_GT(peak(out.L, block, block + kBlock), 0.4f) << "silence at sample " << block;
    EXPECT_NEAR(p->player.positionSeconds(), 0.5, 1e-3) << "one second, then half of the next";
    counted(p->player);
    EXPECT_NEAR(p->player.lengthSeconds(), 1.0, 1e-6);
}

// Positions, lengths and seeks count at the device's rate; the pitch stays the file's.
TEST_F(FilePlayerTest, AFileAtAnotherRateThanTheDevice)
{
    struct Case
    {
        double fileRate, deviceRate;
        int channels;
    };
    for (const auto& c : { Case { 44100.0, 48000.0, 2 }, Case { 96000.0, 44100.0, 1 } })
    {
        SCOPED_TRACE(testing::Message() << c.fileRate << " Hz file on a " << c.deviceRate
                                        << " Hz device, " << c.channels << " channels");
        auto p = makeProcessor(c.deviceRate);
        ASSERT_TRUE(
            p->playerLoad(file("rate.wav", tone(c.fileRate, 1000.0, 4.0), c.fileRate, c.channels)));
        EXPECT_NEAR(p->player.lengthSeconds(), 4.0, 1.0 / c.deviceRate);
        p->playerSeek(1.5);
        EXPECT_NEAR(p->player.positionSeconds(), 1.5, 1.0 / c.deviceRate);
        const int n = 20 * kBlock;
        ASSERT_TRUE(readAhead(p->player, 1.5, 1.5 + n / c.deviceRate));
        const auto out = render(*p, n);
        EXPECT_NEAR(p->player.positionSeconds(), 1.5 + n / c.deviceRate, kLookAhead / c.deviceRate);
        EXPECT_NEAR(frequency(out.L, c.deviceRate), 1000.0, 1.0);
        EXPECT_NEAR(frequency(out.R, c.deviceRate), 1000.0, 1.0) << "mono plays on both sides";
    }
}

// Loading or ejecting holds the player's lock; the callback then plays one silent block rather
// than waiting for it.
TEST_F(FilePlayerTest, ABusyLockCostsOneSilentBlock)
{
    auto p = makeProcessor(48000.0);
    ASSERT_TRUE(p->playerLoad(file("busy.wav", tone(48000.0, 440.0, 3.0), 48000.0)));
    ASSERT_TRUE(readAhead(p->player, 0.0, 2.0 * kBlock / 48000.0)); // the two blocks played
    EXPECT_GT(peak(render(*p, kBlock).L), 0.4f);

    // Held until the block is done, or for far longer than any block takes: a callback that
    // waited for the lock would take that long.
    constexpr auto kHold = std::chrono::seconds(10);
    std::atomic<bool> held { false }, release { false };
    std::thread holder(
        [&]
        {
            const juce::ScopedLock sl(p->player.lock);
            held = true;
            const auto until = std::chrono::steady_clock::now() + kHold;
            while (! release.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        });
    while (! held.load())
        std::this_thread::yield();
    const double before = p->player.positionSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto out = render(*p, kBlock);
    const auto took = std::chrono::steady_clock::now() - start;
    release = true;
    holder.join();

    EXPECT_EQ(peak(out.L), 0.0f);
    EXPECT_EQ(peak(out.R), 0.0f) << "the input does not leak through either";
    EXPECT_EQ(p->player.positionSeconds(), before);
    EXPECT_LT(took, kHold) << "the callback did not wait";
    EXPECT_GT(peak(render(*p, kBlock).L), 0.4f) << "and plays on at the next block";
}
