#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lirnsys
{

/** One buffer of captured audio as the platform hands it over: 32-bit float samples,
    interleaved when it has more than one channel. */
struct CaptureBuffer
{
    unsigned channels = 0;
    unsigned bytes = 0;
    const float* data = nullptr;
};

/** How the platform lays out its buffers. */
struct CaptureFormat
{
    bool interleaved = true;
    unsigned channels = 2;
};

/** The data path of the capture, free of any platform: the writer (the platform's thread) puts
    frames into a large ring, the reader (the audio callback) takes them at the analysis rate,
    converting the rate by linear interpolation and absorbing drift with a jitter buffer. */
class CaptureRing
{
public:
    static constexpr int64_t kFrames = 262144;

    CaptureRing();

    /** The writer: copies one platform callback's buffers into the ring. Never waits for the
        reader; when it falls far behind, old frames are overwritten. */
    void write(const CaptureBuffer* buffers, int count, const CaptureFormat& format) noexcept;
    /** The writer for plain interleaved stereo frames. */
    void writeStereo(const float* interleaved, int64_t frames) noexcept;

    /** The reader: fills n samples of L and R at the analysis rate fs (48000 when fs is not
        above 0). Silence while stopped or starved. */
    void pull(float* L, float* R, int n, double fs) noexcept;

    /** Before a start, on the message thread: the reader drops whatever is queued and waits
        for fresh frames; framesSeen starts again. */
    void restart(double captureRate) noexcept;

    /** Frames written and not yet read. */
    int64_t queued() const noexcept;

    std::atomic<bool> running { false };
    std::atomic<double> rate { 0.0 };
    std::atomic<int64_t> framesSeen { 0 };

private:
    struct Frame
    {
        float L = 0.0f, R = 0.0f;
    };

    Frame& at(int64_t frame) noexcept { return ring[static_cast<size_t>(frame & (kFrames - 1))]; }

    std::vector<Frame> ring;
    // Written by the writer only; stored with release after the frames.
    std::atomic<int64_t> writeIndex { 0 };
    // Written by the reader only: a restart goes through resetTo, which the reader applies.
    std::atomic<int64_t> readIndex { 0 };
    std::atomic<int64_t> resetTo { -1 };
    // The reader's own state.
    double phase = 0.0;
    bool underrun = true;
};

} // namespace lirnsys
