#pragma once

#include "Features.h"

#include <cmath>

// Features moved frame by frame as a loud drum-like mix would move them: the same frame number
// always gives the same features.
namespace lirntest
{

/** A kick every 24 frames, a hit every 7, bands and envelopes swaying. */
inline void drumFrame(lirn::Features& f, int frame)
{
    const float t = static_cast<float>(frame) / 60.0f;
    for (int k = 0; k < lirn::Features::kBands; ++k)
    {
        const float v = 0.5f + 0.45f * std::sin(0.3f * static_cast<float>(k) + 2.1f * t);
        f.bandLevel[k] = f.bandSlow[k] = f.bandRaw[k] = f.bandPeak[k] = v;
    }
    f.level = 0.6f + 0.3f * std::sin(1.3f * t);
    f.low = 0.5f + 0.4f * std::sin(0.7f * t);
    f.mid = 0.5f + 0.4f * std::sin(1.1f * t);
    f.high = 0.5f + 0.4f * std::sin(1.7f * t);
    f.bass = f.low;
    f.energy = 0.5f * f.low + 0.3f * f.mid + 0.2f * f.high;
    f.kick = frame % 24 < 2 ? 1.0f : 0.2f;
    f.hit = frame % 7 == 0 ? 1.0f : 0.3f;
    for (int i = 0; i < lirn::Features::kWaveSize; ++i)
    {
        f.waveL[i] = 0.6f * std::sin(0.05f * static_cast<float>(i) + t);
        f.waveR[i] = 0.6f * std::cos(0.03f * static_cast<float>(i) + t);
    }
    f.monoMax = 0.5f + 0.3f * std::sin(2.0f * t);
}

} // namespace lirntest
