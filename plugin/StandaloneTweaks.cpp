// The two stand-alone hooks, built into the stand-alone application only: they reach JUCE's
// stand-alone wrapper through its holder, without changing the wrapper.
#include "StandaloneHooks.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
void unmuteHolder()
{
    auto* holder = juce::StandalonePluginHolder::getInstance();
    if (holder == nullptr)
        return;
    if (holder->settings != nullptr)
        holder->settings->setValue("shouldMuteInput", false);
    holder->getMuteInputValue().setValue(false);
}

// The processor is built inside the holder's constructor, before the wrapper's window that
// finds the holder exists, and the holder then reloads the stored mute setting: the holder is
// unmuted once the message loop runs, after all of that.
void lirnUnmuteStandaloneInput(juce::AudioProcessor&)
{
    juce::MessageManager::callAsync(unmuteHolder);
}

juce::String lirnStandaloneDeviceTick()
{
    static bool acted = false;
    auto* holder = juce::StandalonePluginHolder::getInstance();
    if (holder == nullptr)
        return {};
    return lirn::releaseHeadsetInput(holder->deviceManager, acted);
}

[[maybe_unused]] const bool installed = []
{
    lirnStandaloneHook = lirnUnmuteStandaloneInput;
    lirnStandaloneTick = lirnStandaloneDeviceTick;
    return true;
}();
} // namespace
