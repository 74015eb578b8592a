#pragma once

#include <juce_core/juce_core.h>

namespace lirn::test
{

/** A folder of the current test's own: CTest runs tests side by side. */
juce::File scratchFolder(const juce::String& prefix);

struct Run
{
    int status = -1;
    juce::String out, err;
};

/** `program` with `args` through a shell in `folder`: its exit status and both outputs. A
    redirection in `args` comes last, so it wins. */
Run runCommand(const juce::String& program, const juce::File& folder, const juce::String& args);

} // namespace lirn::test
