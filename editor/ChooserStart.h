#pragma once

#include <juce_core/juce_core.h>

namespace lirn
{

/** Where a file chooser starts: the special folder when it exists, else the home folder, so the
    chooser never offers to make a folder the user does not have. */
juce::File chooserStart(juce::File::SpecialLocationType folder);

} // namespace lirn
