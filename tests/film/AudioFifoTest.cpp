#include "AudioFifo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using lirnfilm::AudioFifo;

namespace
{
// Frames whose samples say where they are in the stream: left = frame, right = -frame.
std::vector<float> framesFrom(int64_t start, size_t n)
{
    std::vector<float> v(2 * n);
    for (size_t i = 0; i < n; ++i)
    {
        v[2 * i] = static_cast<float>(start + static_cast<int64_t>(i));
        v[2 * i + 1] = -v[2 * i];
    }
    return v;
}

struct Piece
{
    int64_t start = 0;
    size_t frames = 0;
    bool inPlace = true;
};

Piece readPiece(AudioFifo& fifo, size_t maxFrames)
{
    std::vector<float> out(2 * maxFrames);
    Piece run;
    run.frames = fifo.read(out.data(), maxFrames, run.start);
    for (size_t i = 0; i < run.frames; ++i)
        run.inPlace = run.inPlace && out[2 * i] == static_cast<float>(run.start + int64_t(i)) &&
                      out[2 * i + 1] == -out[2 * i];
    return run;
}
} // namespace

// Writes all or nothing, wraps around, and a write after a dropped one starts a new run at its
// own place in the stream.
TEST(AudioFifo, RunsKeepTheirPlaceAcrossWrapsAndDrops)
{
    AudioFifo fifo;
    fifo.reset(100);
    ASSERT_EQ(fifo.capacity(), 128u);
    EXPECT_TRUE(fifo.write(framesFrom(0, 100).data(), 100, 0));
    EXPECT_FALSE(fifo.write(framesFrom(100, 40).data(), 40, 100)) << "40 frames do not fit in 28";
    EXPECT_EQ(readPiece(fifo, 90).frames, 90u);
    EXPECT_TRUE(fifo.write(framesFrom(140, 60).data(), 60, 140)); // wraps around the end
    const Piece rest = readPiece(fifo, 200);
    EXPECT_EQ(rest.start, 90);
    EXPECT_EQ(rest.frames, 10u) << "a run ends where the dropped frames were";
    const Piece after = readPiece(fifo, 200);
    EXPECT_EQ(after.start, 140);
    EXPECT_EQ(after.frames, 60u);
    EXPECT_TRUE(rest.inPlace && after.inPlace);
    EXPECT_EQ(readPiece(fifo, 10).frames, 0u);
    EXPECT_EQ(fifo.writable(), 128u);
}

// One thread writes blocks of changing sizes, leaving a gap now and then; another reads. Every
// frame the reader gets is in its place, and the frames it misses are exactly the gaps and what
// found no room.
TEST(AudioFifo, AWriterAndAReaderOnTheirOwnThreads)
{
    AudioFifo fifo;
    fifo.reset(512);
    constexpr int kBlocks = 20000;
    std::atomic<bool> writing { true };
    int64_t written = 0;
    std::thread writer(
        [&]
        {
            int64_t at = 0;
            for (int b = 0; b < kBlocks; ++b)
            {
                const auto n = static_cast<size_t>(1 + (b * 37) % 200);
                if (b % 50 == 49)
                    at += 7; // a gap
                if (fifo.write(framesFrom(at, n).data(), n, at))
                    written += static_cast<int64_t>(n);
                at += static_cast<int64_t>(n);
            }
            writing = false;
        });
    int64_t read = 0, lastEnd = -1;
    bool inOrder = true, inPlace = true;
    for (;;)
    {
        const bool more = writing.load();
        const Piece run = readPiece(fifo, 300);
        inPlace = inPlace && run.inPlace;
        inOrder = inOrder && (run.frames == 0 || run.start >= lastEnd);
        if (run.frames > 0)
            lastEnd = run.start + static_cast<int64_t>(run.frames);
        read += static_cast<int64_t>(run.frames);
        if (run.frames == 0 && ! more)
            break;
    }
    writer.join();
    EXPECT_TRUE(inPlace);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(read, written);
}
