/*
 * Defines the stand-alone wrapper's hook pointers, which stay null until set, and closes the input
 * of a device running below 32 kHz at most once.
 */
#include "StandaloneHooks.h"

void (*lirnStandaloneHook)(juce::AudioProcessor&) = nullptr;
juce::String (*lirnStandaloneTick)() = nullptr;
bool (*lirnStandaloneHasOutput)() = nullptr;

namespace lirn
{

namespace
{
constexpr double kHeadsetRateBelow = 32000.0;
} // namespace

juce::String releaseHeadsetInput(juce::AudioDeviceManager& devices, bool& acted)
{
    auto* device = devices.getCurrentAudioDevice();
    if (acted || device == nullptr || device->getCurrentSampleRate() >= kHeadsetRateBelow ||
        device->getActiveInputChannels().isZero())
        return {};
    acted = true;
    auto setup = devices.getAudioDeviceSetup();
    setup.inputDeviceName = {};
    setup.inputChannels.clear();
    // Clearing the name alone could let the default input channels open again.
    setup.useDefaultInputChannels = false;
    devices.setAudioDeviceSetup(setup, true);
    return "headset mic released for full-quality playback (Options to change)";
}

} // namespace lirn
