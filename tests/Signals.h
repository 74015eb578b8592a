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

/** The beat times of `seconds` of a tempo moving evenly from `bpmFrom` to `bpmTo`. */
std::vector<double> beatTimes(double seconds, double bpmFrom, double bpmTo);

/** Drums on the given beats: a kick on each, a snare on every other one and a hat `swing` of the
    way to the next (0.5 straight), with a bass note under the kick; nothing in [breakFrom,
    breakTo). */
Stereo drums(double rate, double seconds, const std::vector<double>& beats, double swing = 0.5,
             double breakFrom = 0.0, double breakTo = 0.0);

/** Concatenates b after a. */
void append(Stereo& a, const Stereo& b);

} // namespace lirn::test
