#include "FilmPace.h"

namespace
{
// The rate is judged over this long, so one slow frame does not set off the message.
constexpr double kWindowSeconds = 2.0;
// Below this share of its rate a film visibly stutters.
constexpr double kSlowShare = 0.9;
} // namespace

void FilmPace::restart()
{
    counts.clear();
}

void FilmPace::update(double seconds, int64_t framesWritten)
{
    counts.push_back({ seconds, framesWritten });
    while (counts.size() > 2 && seconds - counts[1].seconds >= kWindowSeconds)
        counts.pop_front();
}

double FilmPace::rate() const
{
    if (counts.size() < 2)
        return -1.0;
    const auto span = counts.back().seconds - counts.front().seconds;
    if (span < kWindowSeconds)
        return -1.0;
    return static_cast<double>(counts.back().frames - counts.front().frames) / span;
}

juce::String filmingMessage(double rate, int filmFps)
{
    if (rate < 0.0 || rate >= kSlowShare * filmFps)
        return "filming...";
    return "filming at " + juce::String(juce::roundToInt(rate)) + " of " + juce::String(filmFps) +
           " frames/s";
}

juce::String savedMessage(const juce::String& fileName, int64_t frames, double seconds)
{
    return "saved " + fileName + ": " + juce::String(frames) + " frames, " +
           juce::String(seconds, 1) + " s";
}
