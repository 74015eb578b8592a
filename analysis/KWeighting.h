#pragma once

#include "Simd.h"

namespace lirn
{

/** One transposed direct form II section run on both channels at once, in double precision. */
struct StereoBiquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    simd::Double2 z1 {}, z2 {};

    simd::Double2 process(simd::Double2 x) noexcept
    {
        const simd::Double2 y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    void clear() noexcept { z1 = z2 = simd::Double2 {}; }
};

/** The two ITU-R BS.1770 K-weighting stages for a sample rate. */
StereoBiquad kWeightingShelf(double sampleRate);
StereoBiquad kWeightingHighPass(double sampleRate);

} // namespace lirn
