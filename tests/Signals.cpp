/*
 * Generates the reference signals as float samples: sines, level-stepped sines, noise, a
 * four-stage low pass, tempo-ramped beat grids and a synthetic drum track. Lengths come from
 * llround(seconds * rate), except in drums, which truncates. Noise and drums draw from mt19937
 * with fixed seeds, so the same arguments always give the same samples.
 */
#include "Signals.h"

#include <cmath>
#include <random>

namespace lirn::test
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
}

double gainOf(double dbfs)
{
    // For example, -20 dBFS gives 0.1 and -6 dBFS gives about 0.501.
    return std::pow(10.0, dbfs / 20.0);
}

std::vector<float> sine(double rate, double hz, double amplitude, double seconds,
                        double phaseDegrees)
{
    const auto n = static_cast<size_t>(std::llround(seconds * rate));
    std::vector<float> out(n);
    const double phase = phaseDegrees * kPi / 180.0;
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<float>(
            amplitude * std::sin(2.0 * kPi * hz * static_cast<double>(i) / rate + phase));
    return out;
}

Stereo sineSegments(double rate, double hz, const std::vector<std::pair<double, double>>& segments)
{
    Stereo s;
    // t runs on across segments, so the sine keeps its phase where the level steps instead of
    // restarting at zero.
    size_t t = 0;
    for (const auto& [dbfs, seconds] : segments)
    {
        const auto n = static_cast<size_t>(std::llround(seconds * rate));
        const double a = gainOf(dbfs);
        for (size_t i = 0; i < n; ++i, ++t)
        {
            const auto v =
                static_cast<float>(a * std::sin(2.0 * kPi * hz * static_cast<double>(t) / rate));
            s.L.push_back(v);
            s.R.push_back(v);
        }
    }
    return s;
}

Stereo noise(double rate, double seconds, double amplitude, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(static_cast<float>(-amplitude),
                                               static_cast<float>(amplitude));
    const auto n = static_cast<size_t>(std::llround(seconds * rate));
    Stereo s;
    s.L.resize(n);
    s.R.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        // L and R draw alternately from one generator, so the two channels differ but both follow
        // from the seed.
        s.L[i] = dist(gen);
        s.R[i] = dist(gen);
    }
    return s;
}

Stereo lowPassed(Stereo s, double rate, double hz)
{
    // The one-pole coefficient. For example, 6000 Hz at 44100 Hz gives 1 - exp(-0.855), about
    // 0.575.
    const double k = 1.0 - std::exp(-2.0 * kPi * hz / rate);
    for (auto* channel : { &s.L, &s.R })
    {
        // Four stages per channel, each starting from zero. Each stage smooths the previous
        // stage's output, so the roll-off is four times as steep as one stage.
        double state[4] = {};
        for (float& x : *channel)
        {
            double v = x;
            for (double& st : state)
                v = st += k * (v - st);
            x = static_cast<float>(v);
        }
    }
    return s;
}

void append(Stereo& a, const Stereo& b)
{
    a.L.insert(a.L.end(), b.L.begin(), b.L.end());
    a.R.insert(a.R.end(), b.R.begin(), b.R.end());
}

std::vector<double> beatTimes(double seconds, double bpmFrom, double bpmTo)
{
    std::vector<double> beats;
    for (double t = 0.0; t < seconds;)
    {
        beats.push_back(t);
        // Each step uses the tempo at the current beat's time. For example, from 120 to 240 bpm
        // over 10 s, the first step is 0.5 s, and at t = 5 the tempo is 180, so the step is 0.333
        // s.
        t += 60.0 / (bpmFrom + (bpmTo - bpmFrom) * t / seconds);
    }
    return beats;
}

Stereo drums(double rate, double seconds, const std::vector<double>& beats, double swing,
             double breakFrom, double breakTo)
{
    const auto n = static_cast<size_t>(seconds * rate);
    std::vector<double> mix(n, 0.0);
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    // Adds `length` seconds of voice(t) from `at` on.
    const auto add = [&](double at, double length, const auto& voice)
    {
        const auto first = static_cast<size_t>(at * rate);
        // A voice that would run past the end is cut off at n samples.
        for (size_t i = first; i < std::min(n, first + static_cast<size_t>(length * rate)); ++i)
            mix[i] += voice(static_cast<double>(i - first) / rate);
    };
    for (size_t k = 0; k < beats.size(); ++k)
    {
        const double b = beats[k];
        if (b >= breakFrom && b < breakTo)
            continue;
        // The last beat has no successor, so it borrows the gap before it to place its hat.
        const double next = k + 1 < beats.size() ? beats[k + 1] : b + (b - beats[k - 1]);
        add(b, 0.2,
            [](double t)
            {
                // The phase term adds 90 Hz at the onset, decaying with exp(-30t), so the kick's
                // pitch falls from 140 Hz towards 50 Hz.
                return 0.8 * std::sin(2.0 * kPi * (50.0 * t + 3.0 * (1.0 - std::exp(-t * 30.0)))) *
                       std::exp(-t * 15.0);
            });
        add(b, 0.25,
            [](double t) { return 0.2 * std::sin(2.0 * kPi * 55.0 * t) * std::exp(-t * 6.0); });
        if (k % 2 == 1)
            add(b, 0.15, [&](double t) { return 0.35 * dist(gen) * std::exp(-t * 25.0); });
        add(b + (next - b) * swing, 0.04,
            [&](double t) { return 0.12 * dist(gen) * std::exp(-t * 120.0); });
    }
    Stereo s;
    s.L.resize(n);
    for (size_t i = 0; i < n; ++i)
        s.L[i] = static_cast<float>(std::tanh(mix[i]));
    s.R = s.L;
    return s;
}

} // namespace lirn::test
