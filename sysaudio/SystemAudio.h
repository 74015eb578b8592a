#pragma once

namespace lirnsys
{

/** Capture of everything the computer plays. Until the capture exists its reader stays in the
    underrun state and delivers silence. */
class SystemAudio
{
public:
    /** Fills n samples of L and R at the analysis rate fs; called on the audio thread. */
    void pull(float* L, float* R, int n, double fs) noexcept;
};

} // namespace lirnsys
