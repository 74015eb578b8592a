#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <deque>

/** The frame rate a live film is getting, from the frames written as the editor's tick sees them:
    a film on a slow machine gets fewer frames than its rate, and the bar says so. Message thread.
 */
class FilmPace
{
public:
    /** Forgets the last film's frames. */
    void restart();
    /** The frames the film had written at `seconds` on any steady clock. */
    void update(double seconds, int64_t framesWritten);
    /** Frames written per second over the last few seconds; negative until they have passed. */
    double rate() const;

private:
    struct Count
    {
        double seconds;
        int64_t frames;
    };
    std::deque<Count> counts;
};

/** The bar's line while a film records: "filming..." while it gets its rate, otherwise the rate it
    gets ("filming at 14 of 60 frames/s"): the machine draws slower than the film's rate. */
juce::String filmingMessage(double rate, int filmFps);

/** The bar's line for a film that was written: its file name, frames and length. */
juce::String savedMessage(const juce::String& fileName, int64_t frames, double seconds);
