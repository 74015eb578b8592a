#pragma once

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
    float process(float x) noexcept;

    /** Coefficients tap-major so one tap is a single 4-wide multiply-add over the phases:
        coef[k][p] is tap k of phase p. */
    alignas(16) float coef[kTaps][kPhases] {};
    float delay[kDelay] {};
    int pos = 0;
};

} // namespace lirn
