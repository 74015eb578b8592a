// The headset release of the stand-alone application, on a device manager with a pretend
// device: only a device below 32 kHz with its input open is touched, and only once.
#include "StandaloneHooks.h"

#include <gtest/gtest.h>

namespace
{
// A duplex device that runs at one fixed rate and never calls back.
class PretendDevice : public juce::AudioIODevice
{
public:
    // Offers its one fixed rate and accepts any channel masks on open. It records the masks, so
    // the getActive calls report what the device manager asked for.
    explicit PretendDevice(double fixedRate)
        : juce::AudioIODevice("headset", "pretend"), rate(fixedRate)
    {
    }

    juce::StringArray getOutputChannelNames() override { return { "left", "right" }; }
    juce::StringArray getInputChannelNames() override { return { "mic" }; }
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 480 }; }
    int getDefaultBufferSize() override { return 480; }
    juce::String open(const juce::BigInteger& inputs, const juce::BigInteger& outputs, double,
                      int) override
    {
        activeInputs = inputs;
        activeOutputs = outputs;
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    // No callback is ever invoked, so no audio flows during the test.
    void start(juce::AudioIODeviceCallback*) override { playing = true; }
    void stop() override { playing = false; }
    bool isPlaying() override { return playing; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 480; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    double rate;
    juce::BigInteger activeInputs, activeOutputs;
    bool opened = false, playing = false;
};

// Lists a single device named headset. createDevice returns a new device at the fixed rate, which
// the device manager then owns.
class PretendType : public juce::AudioIODeviceType
{
public:
    explicit PretendType(double fixedRate) : juce::AudioIODeviceType("pretend"), rate(fixedRate) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override { return { "headset" }; }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice*, bool) const override { return 0; }
    // Input and output share one device name, so setting inputDeviceName to headset later reopens
    // the same device.
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice(const juce::String&, const juce::String&) override
    {
        return new PretendDevice(rate);
    }

private:
    double rate;
};
} // namespace

TEST(StandaloneHooks, OnlyALowRateDeviceWithItsInputOpenIsReleasedAndOnlyOnce)
{
    struct Case
    {
        double rate;
        int inputs;
        bool released;
    };
    for (const auto& c :
         { Case { 48000.0, 1, false }, Case { 16000.0, 0, false }, Case { 16000.0, 1, true },
           Case { 31999.0, 1, true }, Case { 32000.0, 1, false } })
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.inputs << " input");
        juce::AudioDeviceManager devices;
        devices.addAudioDeviceType(std::make_unique<PretendType>(c.rate));
        devices.setCurrentAudioDeviceType("pretend", true);
        // The manager opens the device with c.inputs input channels and two outputs, and an empty
        // error string means it opened.
        ASSERT_TRUE(devices.initialise(c.inputs, 2, nullptr, false).isEmpty());
        ASSERT_NE(devices.getCurrentAudioDevice(), nullptr);

        bool acted = false;
        const auto first = lirn::releaseHeadsetInput(devices, acted);
        EXPECT_EQ(first.isNotEmpty(), c.released);
        EXPECT_EQ(acted, c.released);
        // The input stays open only when it was requested and not released.
        const bool inputOpen = ! devices.getCurrentAudioDevice()->getActiveInputChannels().isZero();
        EXPECT_EQ(inputOpen, c.inputs > 0 && ! c.released);
        if (c.released)
        {
            EXPECT_EQ(first, "headset mic released for full-quality playback (Options to change)");
            EXPECT_EQ(
                devices.getCurrentAudioDevice()->getActiveOutputChannels().countNumberOfSetBits(),
                2)
                << "playback goes on";
        }

        if (! c.released)
            continue;
        // Later ticks say nothing, even when the user opens the input again.
        auto setup = devices.getAudioDeviceSetup();
        setup.inputDeviceName = "headset";
        // The user reopens the input on the same device. The second call must neither report
        // anything nor close the input again.
        setup.inputChannels.setBit(0);
        devices.setAudioDeviceSetup(setup, true);
        EXPECT_TRUE(lirn::releaseHeadsetInput(devices, acted).isEmpty());
        EXPECT_FALSE(devices.getCurrentAudioDevice()->getActiveInputChannels().isZero());
    }
}

TEST(StandaloneHooks, PlugInsAndTestsHaveNoHooks)
{
    // The hook pointers stay null outside the stand-alone application.
    EXPECT_EQ(lirnStandaloneHook, nullptr);
    EXPECT_EQ(lirnStandaloneTick, nullptr);
}
