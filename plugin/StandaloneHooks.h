#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

/** Adjustments of the stand-alone wrapper, set at program start by the stand-alone application
    only: in every plug-in format they stay null and are never called. */
extern void (*lirnStandaloneHook)(juce::AudioProcessor&);
extern juce::String (*lirnStandaloneTick)();
/** Whether the wrapper's device has an output channel open. */
extern bool (*lirnStandaloneHasOutput)();

namespace lirn
{

/** A device below 32 kHz with its input open is a headset whose microphone pulled the output
    down: closes the input so playback gets its full quality back, and says so. Acts at most
    once (`acted`); otherwise returns an empty string. */
juce::String releaseHeadsetInput(juce::AudioDeviceManager& devices, bool& acted);

} // namespace lirn
