#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reference signals generated in code for the measurement tests and benchmarks.
namespace lirn::test
{

struct Stereo
{
    std::vector<float> L, R;
    size_t size() const { return L.size(); }
};

/** Linear gain of a level in dBFS. */
double gainOf(double dbfs);

/** A sine of `seconds` at `hz`, peak `amplitude`, starting at `phaseDegrees`. */
std::vector<float> sine(double rate, double hz, double amplitude, double seconds,
                        double phaseDegrees = 0.0);

/** One sine segment per (dBFS, seconds) pair, phase continuous, the same on both channels. */
Stereo sineSegments(double rate, double hz, const std::vector<std::pair<double, double>>& segments);

/** Uniform white noise in [-amplitude, amplitude), from a fixed seed, independent per channel. */
Stereo noise(double rate, double seconds, double amplitude, uint32_t seed);

/** Band-limits a signal like programme material: four one-pole low passes at `hz`. */
Stereo lowPassed(Stereo s, double rate, double hz);

/** Concatenates b after a. */
void append(Stereo& a, const Stereo& b);

} // namespace lirn::test
