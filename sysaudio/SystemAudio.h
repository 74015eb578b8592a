#pragma once

#include "CaptureRing.h"

#include <atomic>
#include <memory>
#include <string>

namespace lirnsys
{

/** Capture of everything the computer plays: the monitor of the sound server's default output,
    recorded on the sound server client's own thread and handed to the audio callback through a
    lock-free ring. Started and stopped on the message thread. */
class SystemAudio
{
public:
    SystemAudio();
    /** Stops the capture and joins its thread: no callback ever reaches a freed ring. */
    ~SystemAudio();

    /** Starts capturing; false with `error` set when it cannot. */
    bool start();
    /** Stops capturing; safe to call repeatedly. */
    void stop();

    /** Fills n samples of L and R at the analysis rate fs; called on the audio thread. */
    void pull(float* L, float* R, int n, double fs) noexcept { ring.pull(L, R, n, fs); }

    bool isRunning() const noexcept { return ring.running.load(); }
    double captureRate() const noexcept { return ring.rate.load(); }
    int64_t framesSeen() const noexcept { return ring.framesSeen.load(); }

    /** The last start failure, one lower-case line; empty after a successful start. */
    std::string error;
    /** Set when the default output changed while running; the editor answers with a restart. */
    std::atomic<bool> deviceChanged { false };

    /** The platform's delivery of one callback's buffers (the IO procedure). */
    void ioProc(const CaptureBuffer* buffers, int count) noexcept;
    /** The default output changed: noted only while this capture runs. */
    void defaultOutputChanged() noexcept;

    /** The sound server's client, known only to the platform's source. */
    struct Platform;

private:
    CaptureRing ring;
    CaptureFormat format;
    std::unique_ptr<Platform> platform;
};

} // namespace lirnsys
