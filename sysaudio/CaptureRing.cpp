/*
 * A single-writer, single-reader audio ring. write() copies a platform callback's frames into the
 * ring, indexed through a mask of kFrames - 1, and publishes writeIndex with release. pull() reads
 * from readIndex, resampling by linear interpolation at captureRate/fs capture frames per output
 * sample. restart() only posts a new read position through resetTo, which the reader applies at
 * its next pull. After an underrun the reader stays silent until a jitter target of frames is
 * queued, and it skips ahead when the queue grows far past that target.
 */
#include "CaptureRing.h"

#include <algorithm>

namespace lirnsys
{

namespace
{
// The jitter buffer: refill to 80 ms after an underrun; past 8 times that, drop back to twice it.
constexpr double kTargetSeconds = 0.08;
// At 48000 Hz the target is 3840 frames: beyond 30720 queued, reading jumps to 7680 frames behind
// the writer.
constexpr int64_t kDropFactor = 8;
constexpr int64_t kKeepFactor = 2;
constexpr double kFallbackRate = 48000.0;
} // namespace

CaptureRing::CaptureRing() : ring(static_cast<size_t>(kFrames)) {}

void CaptureRing::write(const CaptureBuffer* buffers, int count,
                        const CaptureFormat& format) noexcept
{
    if (buffers == nullptr || count <= 0)
        return;

    // The last buffer with the expected channel count, else the last one.
    int picked = count - 1;
    for (int i = count - 1; i >= 0; --i)
        if (buffers[i].channels == format.channels)
        {
            picked = i;
            break;
        }

    const int64_t start = writeIndex.load(std::memory_order_relaxed);
    int64_t frames = 0;
    if (count == 1 || format.interleaved)
    {
        const auto& b = buffers[picked];
        // Zero channels is read as stereo; a mono buffer feeds both sides.
        const unsigned c = b.channels == 0 ? 2 : b.channels;
        const unsigned floats = b.bytes / sizeof(float);
        // A buffer too small for one frame, or with no data, is dropped without moving writeIndex.
        if (c > floats || b.data == nullptr)
            return;
        frames = floats / c;
        for (int64_t i = 0; i < frames; ++i)
        {
            const float* f = b.data + i * c;
            at(start + i) = { f[0], c >= 2 ? f[1] : f[0] };
        }
    }
    else
    {
        // One buffer per channel: the picked one is R, the one before it L.
        const auto& r = buffers[picked];
        // When picked is 0, L and R come from the same buffer.
        const auto& l = buffers[picked <= 1 ? 0 : picked - 1];
        frames = l.bytes / sizeof(float);
        if (frames < 1 || l.data == nullptr || r.data == nullptr)
            return;
        // Limited to the shorter of the two channels.
        frames = std::min<int64_t>(frames, r.bytes / sizeof(float));
        for (int64_t i = 0; i < frames; ++i)
            at(start + i) = { l.data[i], r.data[i] };
    }
    writeIndex.store(start + frames, std::memory_order_release);
    framesSeen.fetch_add(frames);
}

void CaptureRing::writeStereo(const float* interleaved, int64_t frames) noexcept
{
    const CaptureBuffer buffer { 2, static_cast<unsigned>(frames * 2 * sizeof(float)),
                                 interleaved };
    write(&buffer, 1, CaptureFormat {});
}

void CaptureRing::restart(double captureRate) noexcept
{
    rate.store(captureRate);
    framesSeen.store(0);
    // The current write position becomes the reader's new start, so whatever was queued is
    // dropped.
    resetTo.store(writeIndex.load(std::memory_order_acquire));
}

int64_t CaptureRing::queued() const noexcept
{
    return writeIndex.load(std::memory_order_acquire) - readIndex.load();
}

void CaptureRing::pull(float* L, float* R, int n, double fs) noexcept
{
    const auto silenceFrom = [&](int i)
    {
        std::fill(L + i, L + n, 0.0f);
        std::fill(R + i, R + n, 0.0f);
        underrun = true;
    };

    int64_t read = readIndex.load(std::memory_order_relaxed);
    // exchange(-1) consumes the request, so each restart is applied once.
    if (const int64_t reset = resetTo.exchange(-1); reset >= 0)
    {
        read = reset;
        phase = 0.0;
        underrun = true;
    }

    const double captureRate = rate.load();
    if (! running.load() || captureRate <= 0.0)
    {
        readIndex.store(read);
        silenceFrom(0);
        return;
    }

    const int64_t written = writeIndex.load(std::memory_order_acquire);
    const auto target = static_cast<int64_t>(kTargetSeconds * captureRate);
    if (written - read > kDropFactor * target)
    {
        read = written - kKeepFactor * target;
        phase = 0.0;
    }
    if (underrun)
    {
        if (written - read < target)
        {
            readIndex.store(read);
            silenceFrom(0);
            return;
        }
        underrun = false;
    }

    // Capture frames per output sample: 44100 read at 48000 gives about 0.919.
    const double step = captureRate / (fs > 0.0 ? fs : kFallbackRate);
    for (int i = 0; i < n; ++i)
    {
        // Interpolation needs both read and read+1 already written.
        if (written - read < 2)
        {
            silenceFrom(i);
            break;
        }
        const auto f = static_cast<float>(phase);
        const Frame& a = at(read);
        const Frame& b = at(read + 1);
        L[i] = (1.0f - f) * a.L + f * b.L;
        R[i] = (1.0f - f) * a.R + f * b.R;
        phase += step;
        // The whole part of phase advances read; the fraction stays as the next weight of b.
        const auto k = static_cast<int64_t>(phase);
        phase -= static_cast<double>(k);
        read += k;
    }
    readIndex.store(read);
}

} // namespace lirnsys
