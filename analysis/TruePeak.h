#pragma once

#include "Simd.h"

namespace lirn
{

/** True (inter-sample) peak of one channel by 4x polyphase oversampling. */
class TruePeak
{
public:
    static constexpr int kPhases = 4;
    static constexpr int kTaps = 12;
    static constexpr int kDelay = 16; // power of two, so the ring wraps with a mask

    /** Builds the interpolation filter and clears the delay line. */
    void init();

    /** Clears the delay line; the filter stays. */
    void reset();

    /** Pushes one sample and returns the largest of its four interpolated values (linear, >= 0). */
    float process(float x) noexcept { return simd::maxAbs(interpolate(x)); }

    /** process() for x[0], ..., x[n-1] in turn, result i to peak[i]: the same values, several
        samples at a time. */
    void process(const float* x, int n, float* peak) noexcept;

    /** Pushes one sample and returns its four interpolated values, phase p in lane p.
        Inline, so a caller's sample loop does not pay a call per sample. */
    simd::Float4 interpolate(float x) noexcept
    {
        // Each sample is stored twice, kDelay apart, so the newest kTaps are contiguous and the
        // taps read at fixed offsets without wrapping.
        delay[pos] = x;
        delay[pos + kDelay] = x;
        const float* newest = delay + pos + kDelay;
        // Each phase sums its taps in the order k = 0..11, exactly as a scalar loop would.
        simd::Float4 y = simd::load4(coef[0]) * newest[0];
        for (int k = 1; k < kTaps; ++k)
            y += simd::load4(coef[k]) * newest[-k];
        pos = (pos + 1) & (kDelay - 1);
        return y;
    }

    /** Coefficients tap-major so one tap is a single 4-wide multiply-add over the phases:
        coef[k][p] is tap k of phase p. */
    alignas(16) float coef[kTaps][kPhases] {};
    float delay[2 * kDelay] {}; // the ring, stored twice over (see interpolate)
    int pos = 0;
};

} // namespace lirn
