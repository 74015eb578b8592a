#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lirnfilm
{

/** Interleaved stereo frames from one writing thread to one reading thread without a lock: the
    writer never waits, allocates or calls the system. Each frame keeps its place in the stream,
    so frames the writer could not fit leave a gap that the reader sees. */
class AudioFifo
{
public:
    /** Room for at least `frames` frames, empty, the stream at frame 0. Neither side may be using
        it. */
    void reset(size_t frames);

    size_t capacity() const noexcept { return mask + 1; }

    /** The writer: `frames` frames that start at stream frame `start`, all or none; false when
        they do not fit. */
    bool write(const float* interleaved, size_t frames, int64_t start) noexcept;
    /** The writer: frames that would fit now. */
    size_t writable() const noexcept;

    /** The reader: up to `maxFrames` contiguous frames into `out`, the stream frame of the first
        in `start`; 0 when there is nothing to read. */
    size_t read(float* out, size_t maxFrames, int64_t& start) noexcept;
    /** The reader: frames waiting. */
    size_t readable() const noexcept;

private:
    /** Where a write that did not follow the one before begins: its place in the FIFO and in the
        stream. */
    struct Jump
    {
        uint64_t at = 0;
        int64_t start = 0;
    };
    static constexpr uint64_t kJumps = 64;

    void copyOut(float* out, uint64_t from, size_t frames) const noexcept;

    std::vector<float> samples;
    uint64_t mask = 0;
    std::array<Jump, kJumps> jumps {};
    // Each index is written by one side only and counts frames (or jumps) ever written or read.
    std::atomic<uint64_t> writeIndex { 0 }, readIndex { 0 };
    std::atomic<uint64_t> jumpsWritten { 0 }, jumpsRead { 0 };
    // The writer's own: the stream frame its next write follows on from.
    int64_t writerNext = 0;
    // The reader's own: the stream frame of the next frame it reads.
    int64_t readerNext = 0;
};

} // namespace lirnfilm
