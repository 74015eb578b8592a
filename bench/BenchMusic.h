#pragma once

#include <cstdint>
#include <vector>

namespace lirn::bench
{

constexpr double kMusicRate = 48000.0;

/** A kick every beat, a snare on two and four, a bass line and a chord at 120 bpm: something to
    film. Fills L and R with the samples from `start` on. */
void music(std::vector<float>& L, std::vector<float>& R, int64_t start);

} // namespace lirn::bench
