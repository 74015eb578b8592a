#pragma once

#include <juce_core/juce_core.h>

namespace lirn::test
{

/** How a run of lirn-render ended: its exit status and what it said on standard error. */
struct RenderRun
{
    int status = -1;
    juce::String errorText;
};

/** lirn-render with `args` through a shell, after `environment` (variables or shell commands). */
RenderRun render(const juce::String& args, const juce::String& environment = {});

/** Four seconds of programme-like noise with a tone in it, as "music.wav" in `dir`. */
juce::File musicFile(const juce::File& dir);

/** The file's full path quoted for the shell. */
juce::String quoted(const juce::File& file);

} // namespace lirn::test
