// The two stand-alone hooks and the check of the wrapper's settings file, built into the
// stand-alone application only: they reach JUCE's stand-alone wrapper through its holder,
// without changing the wrapper.
#include "JackMessages.h"
#include "LibraryLogs.h"
#include "PropertiesFileCheck.h"
#include "StandaloneHooks.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstdio>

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

bool lirnStandaloneOutputOpen()
{
    auto* holder = juce::StandalonePluginHolder::getInstance();
    if (holder == nullptr)
        return false;
    const auto* device = holder->deviceManager.getCurrentAudioDevice();
    return device != nullptr && ! device->getActiveOutputChannels().isZero();
}

juce::String lirnStandaloneDeviceTick()
{
    static bool acted = false;
    auto* holder = juce::StandalonePluginHolder::getInstance();
    if (holder == nullptr)
        return {};
    return lirn::releaseHeadsetInput(holder->deviceManager, acted);
}

// The wrapper reads its settings file as it makes its window, with JUCE's reader, which blocks
// on a FIFO and resolves external entities: a bad file is moved aside before anything runs.
// The options are the wrapper's own.
void checkWrapperSettings()
{
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#endif
    const auto checked = lirn::keepAsideIfUnreadable(options.getDefaultFile());
    if (checked.note.isNotEmpty())
        std::fprintf(stderr, "LIRN: %s\n", checked.note.toRawUTF8());
}

[[maybe_unused]] const bool installed = []
{
    // Before the wrapper lists its devices, which probes JACK.
    lirn::muteJackMessages();
    lirn::keepLibraryLogsQuiet();
    checkWrapperSettings();
    lirnStandaloneHook = lirnUnmuteStandaloneInput;
    lirnStandaloneTick = lirnStandaloneDeviceTick;
    lirnStandaloneHasOutput = lirnStandaloneOutputOpen;
    return true;
}();
} // namespace
