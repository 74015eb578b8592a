#pragma once

#include <atomic>

namespace lirnfilm
{

/** Writes films of the canvas with the analysed audio. Until the encoder exists it never starts
    recording, so the audio thread's push is a no-op. */
class VideoRec
{
public:
    /** A film is being recorded; read by the audio and render threads. */
    std::atomic<bool> recording { false };

    /** Offers `frames` interleaved stereo frames that follow the previous ones without a gap. */
    void pushAudio(const float* interleaved, int frames) noexcept;
};

} // namespace lirnfilm
