/*
 * Maps between frequency, FFT bins and display values for Features. Band edges and spectrum points
 * are spaced logarithmically from 20 Hz (index 0) to 20 kHz (the last edge or point). Bands and
 * points are turned into bin ranges of the kFftSize transform, and magnitudes are read either as
 * the largest bin over a wide range or by linear interpolation between two neighbouring bins.
 */
#include "Features.h"

#include <algorithm>
#include <cmath>

// The pure mappings behind lirn::Features: band and spectrum tables, bin picking, band shaping.
namespace lirn
{
namespace
{
constexpr int kLastBin = Features::kBins - 1;
} // namespace

float Features::bandEdgeHz(int edge)
{
    return 20.0f * std::pow(1000.0f, static_cast<float>(edge) / static_cast<float>(kBands));
}

Features::BinRange Features::bandBins(int band, double rate)
{
    const double scale = kFftSize / rate;
    // The low edge is floored and the high edge ceiled, so the range covers the whole band.
    return { static_cast<int>(std::floor(bandEdgeHz(band) * scale)),
             static_cast<int>(std::ceil(bandEdgeHz(band + 1) * scale)) };
}

float Features::spectrumPointHz(int point)
{
    return 20.0f *
           std::pow(1000.0f, static_cast<float>(point) / static_cast<float>(kSpectrumPoints - 1));
}

float Features::bandValue(float hz, float db, float s)
{
    // Adds 3 dB per octave above 100 Hz, then offsets by 63 dB plus 10 dB per sensitivity step and
    // maps a 60 dB span onto 0 to 1; e.g. 100 Hz with s = 0 reads 0 at -63 dB and 1 at -3 dB.
    const float v =
        std::clamp((3.0f * std::log2(hz / 100.0f) + db + 63.0f + 10.0f * s) / 60.0f, 0.0f, 1.0f);
    // Smoothstep: flat at both ends, so values near 0 or 1 change slowly.
    return v * v * (3.0f - 2.0f * v);
}

float Features::magnitudeAt(const float* magnitudes, float p)
{
    // j stops at kLastBin - 1, so j + 1 stays inside the array.
    const int j = std::clamp(static_cast<int>(std::floor(p)), 0, kLastBin - 1);
    // Clamped so a point past the last bin reads that bin instead of extrapolating.
    const float f = std::clamp(p - static_cast<float>(j), 0.0f, 1.0f);
    return (1.0f - f) * magnitudes[j] + f * magnitudes[j + 1];
}

float Features::largestMagnitude(const float* magnitudes, int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, kLastBin);
    float m = 0.0f;
    for (int b = from; b <= to; ++b)
        m = std::max(m, magnitudes[b]);
    return m;
}

float Features::bandMagnitude(const float* magnitudes, BinRange bins, float centreBin)
{
    // hi is at least lo + 1. Ranges wider than two bins take their peak; narrower bands
    // interpolate at the band's centre bin.
    const int hi = std::max(bins.hi, bins.lo + 1);
    if (hi - bins.lo > 2)
        return largestMagnitude(magnitudes, bins.lo, hi);
    return magnitudeAt(magnitudes, centreBin);
}

float Features::spectrumMagnitude(const float* magnitudes, float previousBin, float bin)
{
    // Points more than 1.5 bins apart take the largest bin between them, so no peak falls through
    // the gaps. The upper end is capped at kLastBin.
    if (bin - previousBin > 1.5f)
        return largestMagnitude(magnitudes, static_cast<int>(std::floor(previousBin)),
                                std::min(static_cast<int>(std::floor(bin)), kLastBin - 1) + 1);
    return magnitudeAt(magnitudes, bin);
}

} // namespace lirn
