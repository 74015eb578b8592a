/*
 * Gives a file chooser its starting folder, and falls back to home when the special folder is
 * missing.
 */
#include "ChooserStart.h"

namespace lirn
{

juce::File chooserStart(juce::File::SpecialLocationType folder)
{
    const auto dir = juce::File::getSpecialLocation(folder);
    return dir.isDirectory() ? dir : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

} // namespace lirn
