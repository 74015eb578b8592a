/*
 * Synthesises a fixed 120 bpm stereo drum, bass and chord pattern as a pure function of the
 * absolute sample index, so calls that advance start by the buffer length continue the pattern
 * without a seam.
 */
#include "BenchMusic.h"

#include <cmath>

namespace lirn::bench
{

void music(std::vector<float>& L, std::vector<float>& R, int64_t start)
{
    for (size_t i = 0; i < L.size(); ++i)
    {
        const double t = static_cast<double>(start + static_cast<int64_t>(i)) / kMusicRate;
        // The phase within the current beat, 0 to 1. The kick's pitch falls from 130 Hz at phase 0
        // toward 50 Hz.
        const double beat = std::fmod(t * 2.0, 1.0); // 120 bpm
        const double kick = std::exp(-beat * 18.0) *
                            std::sin(2 * M_PI * (50.0 + 80.0 * std::exp(-beat * 30.0)) * t);
        // Odd beat indices carry the snare, and the bass switches between 55 and 73.4 Hz every two
        // beats.
        const int beatIndex = static_cast<int>(t * 2.0);
        const double snare =
            beatIndex % 2 == 1 ? std::exp(-beat * 25.0) * (std::sin(t * 12345.6) * 0.5) : 0.0;
        const double bass = 0.3 * std::sin(2 * M_PI * (beatIndex % 4 < 2 ? 55.0 : 73.4) * t);
        const double chord =
            0.08 * (std::sin(2 * M_PI * 220.0 * t) + std::sin(2 * M_PI * 277.2 * t) +
                    std::sin(2 * M_PI * 329.6 * t));
        L[i] = static_cast<float>(0.5 * kick + 0.25 * snare + bass + chord);
        R[i] = static_cast<float>(0.5 * kick + 0.2 * snare + bass + 0.9 * chord);
    }
}

} // namespace lirn::bench
