/*
 * Implements the lock-free stereo ring. `reset` sizes the buffer to a power of two, so a running
 * index masked by `mask` gives the slot, and each thread advances only its own counter. When a
 * write's stream frame does not follow on from the last one, the writer records a Jump before it
 * publishes the frames. The reader takes a jump once it reaches that jump's FIFO position and
 * never reads past the next one, so every read returns one run with a single starting stream
 * frame.
 */
#include "AudioFifo.h"

#include <algorithm>
#include <cstring>

namespace lirnfilm
{

void AudioFifo::reset(size_t frames)
{
    // Rounds up to a power of two: 1000 frames gives 1024 and a mask of 1023; 0 frames still gives
    // one slot.
    size_t size = 1;
    while (size < frames)
        size *= 2;
    // Two floats per frame, left then right.
    samples.assign(2 * size, 0.0f);
    mask = size - 1;
    writeIndex.store(0);
    readIndex.store(0);
    jumpsWritten.store(0);
    jumpsRead.store(0);
    writerNext = readerNext = 0;
}

bool AudioFifo::write(const float* interleaved, size_t frames, int64_t start) noexcept
{
    if (frames == 0)
        return true;
    if (frames > writable())
        return false;
    // Relaxed is enough here because only the writer ever stores writeIndex.
    const uint64_t w = writeIndex.load(std::memory_order_relaxed);
    if (start != writerNext)
    {
        const uint64_t j = jumpsWritten.load(std::memory_order_relaxed);
        // When the jump ring is full, the whole write is refused rather than lose where its run
        // starts in the stream.
        if (j - jumpsRead.load(std::memory_order_acquire) >= kJumps)
            return false;
        // The jump is stored before the frames are published, so the reader never reaches frames
        // whose jump it cannot yet see.
        jumps[j % kJumps] = { w, start };
        jumpsWritten.store(j + 1, std::memory_order_release);
    }
    const uint64_t at = w & mask;
    // The copy splits where the buffer wraps: with capacity 1024, slot 1000 and 50 frames, 24 go
    // at the end and 26 at the start.
    const size_t first = std::min<size_t>(frames, capacity() - at);
    std::memcpy(samples.data() + 2 * at, interleaved, 2 * first * sizeof(float));
    std::memcpy(samples.data(), interleaved + 2 * first, 2 * (frames - first) * sizeof(float));
    // The release store makes the copied samples visible before the reader can count them.
    writeIndex.store(w + frames, std::memory_order_release);
    writerNext = start + static_cast<int64_t>(frames);
    return true;
}

size_t AudioFifo::writable() const noexcept
{
    const uint64_t used =
        writeIndex.load(std::memory_order_relaxed) - readIndex.load(std::memory_order_acquire);
    // Before any reset the vector is empty and mask is 0, so this reports 0 rather than a capacity
    // of 1.
    return samples.empty() ? 0 : static_cast<size_t>(capacity() - used);
}

size_t AudioFifo::readable() const noexcept
{
    return static_cast<size_t>(writeIndex.load(std::memory_order_acquire) -
                               readIndex.load(std::memory_order_relaxed));
}

size_t AudioFifo::read(float* out, size_t maxFrames, int64_t& start) noexcept
{
    const uint64_t r = readIndex.load(std::memory_order_relaxed);
    // Jumps are published before the frames they precede, so this sees every jump up to w.
    uint64_t n = std::min<uint64_t>(writeIndex.load(std::memory_order_acquire) - r, maxFrames);
    if (n == 0)
        return 0;
    uint64_t j = jumpsRead.load(std::memory_order_relaxed);
    const uint64_t published = jumpsWritten.load(std::memory_order_acquire);
    // A jump at the read position moves the reader's stream frame to where that run began.
    if (j != published && jumps[j % kJumps].at == r)
    {
        readerNext = jumps[j % kJumps].start;
        jumpsRead.store(++j, std::memory_order_release);
    }
    // A run ends where the next jump begins.
    if (j != published)
        n = std::min(n, jumps[j % kJumps].at - r);
    copyOut(out, r, static_cast<size_t>(n));
    readIndex.store(r + n, std::memory_order_release);
    // The start reported is the stream frame of the first frame copied, and readerNext then moves
    // past the run.
    start = readerNext;
    readerNext += static_cast<int64_t>(n);
    return static_cast<size_t>(n);
}

void AudioFifo::copyOut(float* out, uint64_t from, size_t frames) const noexcept
{
    // Uses the same two-part split as write when the run wraps past the buffer's end.
    const uint64_t at = from & mask;
    const size_t first = std::min<size_t>(frames, capacity() - at);
    std::memcpy(out, samples.data() + 2 * at, 2 * first * sizeof(float));
    std::memcpy(out + 2 * first, samples.data(), 2 * (frames - first) * sizeof(float));
}

} // namespace lirnfilm
