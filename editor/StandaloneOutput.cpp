// Built into the stand-alone application only: tells the window whether JUCE's stand-alone
// wrapper has an output device open, through the wrapper's holder.
#include "OutputDevice.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
bool outputOpen()
{
    auto* holder = juce::StandalonePluginHolder::getInstance();
    if (holder == nullptr)
        return false;
    const auto* device = holder->deviceManager.getCurrentAudioDevice();
    return device != nullptr && ! device->getActiveOutputChannels().isZero();
}

[[maybe_unused]] const bool installed = []
{
    lirn::standaloneHasOutput = outputOpen;
    return true;
}();
} // namespace
