/*
 * Builds the two K-weighting biquads for a sample rate by the bilinear transform: each prewarps
 * with K, the tangent of a constant over the rate, and divides its coefficients by a0 = 1 + K/Q +
 * K².
 */
#include "KWeighting.h"

#include <cmath>

namespace lirn
{

StereoBiquad kWeightingShelf(double sampleRate)
{
    const double K = std::tan(5284.078578647628 / sampleRate); // pi * f0
    const double Q = 0.7071752369554196;
    const double Vh = 1.5848647011308556;
    const double Vb = 1.2587209302325617;
    // Division by a0 normalises the section so that the leading feedback coefficient is 1, which
    // StereoBiquad::process assumes.
    const double a0 = 1.0 + K / Q + K * K;
    StereoBiquad s;
    s.b0 = (Vh + Vb * K / Q + K * K) / a0;
    s.b1 = 2.0 * (K * K - Vh) / a0;
    s.b2 = (Vh - Vb * K / Q + K * K) / a0;
    s.a1 = 2.0 * (K * K - 1.0) / a0;
    s.a2 = (1.0 - K / Q + K * K) / a0;
    return s;
}

StereoBiquad kWeightingHighPass(double sampleRate)
{
    const double K = std::tan(119.8061151453059 / sampleRate);
    const double Q = 0.5003270373238773;
    const double a0 = 1.0 + K / Q + K * K;
    StereoBiquad s;
    s.b0 = 1.0;
    s.b1 = -2.0;
    s.b2 = 1.0;
    s.a1 = 2.0 * (K * K - 1.0) / a0;
    s.a2 = (1.0 - K / Q + K * K) / a0;
    return s;
}

} // namespace lirn
