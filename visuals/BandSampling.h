#pragma once

#include "Features.h"

#include <algorithm>

namespace lirn
{

/** The 96 band values read at s in [0, 1] (clamped), linear between neighbouring bands. */
inline float bandAt(const float* bands, float s)
{
    const float p = std::clamp(s, 0.0f, 1.0f) * static_cast<float>(Features::kBands - 1);
    const int k = static_cast<int>(p);
    const float t = p - static_cast<float>(k);
    return (1.0f - t) * bands[k] + t * bands[std::min(k, Features::kBands - 2) + 1];
}

/** Mean of bands[from .. to - 1]; 0 for an empty range. */
inline float bandMean(const float* bands, int from, int to)
{
    if (to <= from)
        return 0.0f;
    float sum = 0.0f;
    for (int k = from; k < to; ++k)
        sum += bands[k];
    return sum / static_cast<float>(to - from);
}

} // namespace lirn
