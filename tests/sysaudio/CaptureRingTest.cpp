// The capture's data path without a sound server: how buffers land in the ring, and how the
// reader converts the rate and rides out underruns, backlogs and drift.
#include "CaptureRing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using lirnsys::CaptureBuffer;
using lirnsys::CaptureFormat;
using lirnsys::CaptureRing;

namespace
{
// Frames per pull: 10 ms at 48 kHz.
constexpr int kBlock = 480;

// Writes `frames` frames whose L is the frame number and R its negative.
void writeRamp(CaptureRing& ring, int64_t& next, int64_t frames)
{
    std::vector<float> data(static_cast<size_t>(2 * frames));
    for (int64_t i = 0; i < frames; ++i)
    {
        // L carries the absolute frame number, so each pulled value shows which frame was read and
        // exposes any jump, repeat or gap.
        data[static_cast<size_t>(2 * i)] = static_cast<float>(next + i);
        data[static_cast<size_t>(2 * i + 1)] = -static_cast<float>(next + i);
    }
    ring.writeStereo(data.data(), frames);
    next += frames;
}

std::vector<float> pullBlock(CaptureRing& ring, double fs, std::vector<float>* right = nullptr)
{
    std::vector<float> L(kBlock), R(kBlock);
    ring.pull(L.data(), R.data(), kBlock, fs);
    if (right != nullptr)
        *right = R;
    return L;
}

// The ring only delivers while running; restart alone leaves it silent.
void startRing(CaptureRing& ring, double rate)
{
    ring.restart(rate);
    ring.running = true;
}
} // namespace

TEST(CaptureRing, BuffersLandAsTheirLayoutSays)
{
    const float a[] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    const float b[] = { 10, 20 };
    const float c[] = { 30, 40 };
    struct Case
    {
        const char* name;
        std::vector<CaptureBuffer> buffers;
        CaptureFormat format;
        std::vector<float> L, R;
    };
    // Buffers are given as channel count, byte size, data. Mono: 16 bytes make 4 frames for both
    // sides. Four channels: 8 floats make 2 frames, and channels 0 and 1 give (1,2) and (5,6).
    const Case cases[] = {
        { "interleaved stereo", { { 2, sizeof(a), a } }, {}, { 1, 3, 5, 7 }, { 2, 4, 6, 8 } },
        { "mono fills both sides",
          { { 1, 4 * 4, a } },
          { true, 1 },
          { 1, 2, 3, 4 },
          { 1, 2, 3, 4 } },
        { "no channel count counts as stereo",
          { { 0, sizeof(a), a } },
          {},
          { 1, 3, 5, 7 },
          { 2, 4, 6, 8 } },
        { "four channels give the first two",
          { { 4, sizeof(a), a } },
          { true, 4 },
          { 1, 5 },
          { 2, 6 } },
        { "one buffer per channel: 0 is L, 1 is R",
          { { 1, sizeof(b), b }, { 1, sizeof(c), c } },
          { false, 1 },
          { 10, 20 },
          { 30, 40 } },
        { "the last matching buffer is R, the one before it L",
          { { 2, sizeof(a), a }, { 1, sizeof(b), b }, { 1, sizeof(c), c } },
          { false, 1 },
          { 10, 20 },
          { 30, 40 } },
        { "a buffer without data is ignored", { { 2, sizeof(a), nullptr } }, {}, {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CaptureRing ring;
        startRing(ring, 48000.0);
        ring.write(c.buffers.data(), static_cast<int>(c.buffers.size()), c.format);
        // Every frame written is counted, and the case without data adds none.
        ASSERT_EQ(ring.framesSeen.load(), static_cast<int64_t>(c.L.size()));
        // Past the 80 ms refill threshold, so the reader plays from the first frame.
        std::vector<float> pad(2 * 4000, 0.0f);
        ring.writeStereo(pad.data(), 4000);
        std::vector<float> R;
        const auto L = pullBlock(ring, 48000.0, &R);
        for (size_t i = 0; i < c.L.size(); ++i)
        {
            EXPECT_EQ(L[i], c.L[i]) << i;
            EXPECT_EQ(R[i], c.R[i]) << i;
        }
    }
}

TEST(CaptureRing, SilentUntilEightyMillisecondsAreQueuedAndWhileStopped)
{
    CaptureRing ring;
    int64_t next = 0;
    writeRamp(ring, next, 48000);
    // running is still false, so the pull gives zeros even with a second of data.
    EXPECT_EQ(pullBlock(ring, 48000.0), std::vector<float>(kBlock, 0.0f)) << "not started";

    startRing(ring, 48000.0);
    // 80 ms at 48 kHz is 3840 frames. The 48000 frames from before the start are dropped, so the
    // first frame played is 48000.
    writeRamp(ring, next, 3839); // one frame short of 80 ms
    EXPECT_EQ(pullBlock(ring, 48000.0), std::vector<float>(kBlock, 0.0f))
        << "what came before the start is dropped; 80 ms must queue first";
    writeRamp(ring, next, 1);
    const auto L = pullBlock(ring, 48000.0);
    EXPECT_EQ(L[0], 48000.0f) << "plays from the first frame after the start";
    EXPECT_EQ(L[kBlock - 1], 48000.0f + kBlock - 1) << "same rate: the frames exactly";

    ring.running = false;
    EXPECT_EQ(pullBlock(ring, 48000.0), std::vector<float>(kBlock, 0.0f));
}

TEST(CaptureRing, ABacklogPastSixHundredFortyMillisecondsDropsToOneHundredSixty)
{
    CaptureRing ring;
    startRing(ring, 48000.0);
    int64_t next = 0;
    // 640 ms is 30720 frames at 48 kHz; one more crosses the limit.
    writeRamp(ring, next, 30721); // 640 ms and a frame
    const auto L = pullBlock(ring, 48000.0);
    // The reader jumps to 7680 frames (160 ms) behind the newest, then consumes one block, leaving
    // 7680 − 480 queued.
    EXPECT_EQ(L[0], static_cast<float>(next - 7680));
    EXPECT_EQ(ring.queued(), 7680 - kBlock);
}

TEST(CaptureRing, WrapsAroundTheRingWithoutASeam)
{
    CaptureRing ring;
    startRing(ring, 48000.0);
    int64_t next = 0;
    // Bring the writer close to the end of the ring, then read across it.
    writeRamp(ring, next, CaptureRing::kFrames - 2000);
    // kFrames − 2000 is past 640 ms, so this pull cuts the backlog first.
    pullBlock(ring, 48000.0); // the backlog drops to 160 ms before the newest frame
    float last = -1.0f;
    for (int block = 0; block < 40; ++block)
    {
        writeRamp(ring, next, kBlock);
        for (float v : pullBlock(ring, 48000.0))
        {
            if (last >= 0.0f)
            {
                // Each value is one more than the last, so crossing the end of the ring loses and
                // repeats nothing.
                ASSERT_EQ(v, last + 1.0f) << "block " << block;
            }
            last = v;
        }
    }
    EXPECT_GT(last, static_cast<float>(CaptureRing::kFrames)) << "the reader went past the wrap";
}

TEST(CaptureRing, RateConversionAndDriftInBothDirections)
{
    struct Case
    {
        const char* name;
        double captureRate, fs;
        double writeRatio; // frames the writer really delivers per nominal frame
        int seconds;       // short enough for the ramp's float values to stay fine-grained
        bool expectJumps, expectGaps;
    };
    const Case cases[] = {
        { "same rate, same clock", 48000, 48000, 1.0, 120, false, false },
        { "44.1 kHz capture for 48 kHz analysis", 44100, 48000, 1.0, 20, false, false },
        { "48 kHz capture for 44.1 kHz analysis", 48000, 44100, 1.0, 20, false, false },
        { "capture clock 1 % fast: the backlog is cut", 48000, 48000, 1.01, 120, true, false },
        { "capture clock 1 % slow: the reader refills", 48000, 48000, 0.99, 120, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CaptureRing ring;
        startRing(ring, c.captureRate);
        // Capture frames consumed per output frame; e.g. 44100 / 48000 = 0.91875.
        const double step = c.captureRate / c.fs;
        // Writes per block at the writer's real rate. The fraction carries over in owed, so the
        // average comes out exact; e.g. 48 kHz into 44.1 kHz is 522.45 frames per block, written
        // as 522 or 523.
        const double writePerBlock = kBlock * step * c.writeRatio;
        int64_t next = 0;
        double owed = 0.0;
        int jumps = 0, gaps = 0;
        int64_t maxQueued = 0;
        float last = -1.0f;
        bool inGap = false;
        for (int block = 0; block < 100 * c.seconds; ++block)
        {
            owed += writePerBlock;
            const auto frames = static_cast<int64_t>(owed);
            owed -= static_cast<double>(frames);
            writeRamp(ring, next, frames);
            maxQueued = std::max(maxQueued, ring.queued());
            for (float v : pullBlock(ring, c.fs))
            {
                // A zero after real data starts a gap, and a run of zeros counts once. Zeros
                // before the first value are only the start-up silence.
                if (v == 0.0f && last >= 0.0f)
                {
                    gaps += inGap ? 0 : 1;
                    inGap = true;
                    continue;
                }
                if (v == 0.0f)
                    continue;
                // A jump is a step between consecutive values off the expected step by more than
                // half a frame, as when a backlog is cut.
                if (last >= 0.0f && ! inGap && std::abs(v - last - step) > 0.5)
                    ++jumps;
                inGap = false;
                last = v;
            }
        }
        EXPECT_EQ(jumps > 0, c.expectJumps) << jumps;
        EXPECT_EQ(gaps > 0, c.expectGaps) << gaps;
        // The queue never grows past 640 ms plus the frames of one write.
        EXPECT_LE(maxQueued, static_cast<int64_t>(0.64 * c.captureRate + writePerBlock + 1));
        // Everything written was consumed at the writer's pace, give or take the jitter buffer.
        EXPECT_NEAR(last, static_cast<double>(next), 0.65 * c.captureRate);
    }
}
