#pragma once

#include <juce_core/juce_core.h>

namespace lirn::render
{

/** "LIRN offline: " and `message` as the one line on standard error; returns `status`. */
int complain(int status, const juce::String& message);

/** The last line of a run that wrote `path`. */
void reportWritten(const juce::String& path);

} // namespace lirn::render
