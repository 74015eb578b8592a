#pragma once

#include <algorithm>
#include <cmath>

namespace lirn
{

/** How a waveform visual scales its input to fill its tile: the gain rises toward
    clamp(reach / peak, lowest, highest) at `rate` per second and falls to it at once, so a hit
    after a quiet stretch never throws the figure past its tile; the peak never below `floor`. */
struct AutoGain
{
    float reach, lowest, highest, floor, rate;

    float target(float peak) const
    {
        return std::clamp(reach / std::max(peak, floor), lowest, highest);
    }

    /** One frame's step of `gain` toward the target for this peak. */
    void follow(float& gain, float peak, float dt) const
    {
        const float t = target(peak);
        gain = t < gain ? t : gain + std::min(rate * dt, 1.0f) * (t - gain);
    }
};

/** The largest absolute value of n samples; 0 when n is 0. */
inline float largestMagnitude(const float* samples, int n)
{
    float p = 0.0f;
    for (int i = 0; i < n; ++i)
        p = std::max(p, std::fabs(samples[i]));
    return p;
}

/** The root mean square of n samples; 0 when n is 0. */
inline float rootMeanSquare(const float* samples, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return n > 0 ? static_cast<float>(std::sqrt(sum / n)) : 0.0f;
}

/** The factor that brings a figure's point at distance r (in units of its reach) to tanh(r):
    a figure scaled by its RMS fills its tile with its body, while its peaks ease toward the
    edge instead of leaving it. */
inline float softReach(float r)
{
    return r > 1e-6f ? std::tanh(r) / r : 1.0f;
}

} // namespace lirn
