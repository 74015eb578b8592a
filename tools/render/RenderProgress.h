#pragma once

#include <juce_core/juce_core.h>

namespace lirn::render
{

/** OpenGL's name for what draws, as a user reads it: "software renderer (llvmpipe)" where the
    processor draws (the speed to expect is far lower), "graphics card (NAME)" otherwise. */
juce::String describeRenderer(const juce::String& glRenderer);

/** A progress line on standard error, rewritten in place a few times a second: what is done of
    how many (frames or stills), for a film its speed as times real time, and the time left,
    after a first line naming the renderer. Silent when standard error is not a terminal. */
class Progress
{
public:
    /** `fps` 0 for stills, which have no real time to compare with. */
    Progress(int total, const char* unit, int fps, const juce::String& renderer);
    void show(int done);
    /** Ends the line, when one was shown. */
    void finish();

private:
    int total;
    const char* unit;
    int fps;
    bool terminal;
    bool shown = false;
    double started, lastShown = 0.0;
};

} // namespace lirn::render
