// The stand-alone application's JACK input: JUCE's JACK device type opened as the application
// restores it from its settings, fed by another JACK client, measured by the processor.
#include "JackMessages.h"
#include "JackServer.h"
#include "Processor.h"
#include "WaitFor.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <cmath>
#include <memory>

using namespace lirn::test;

namespace
{
constexpr const char* kToneClient = "lirn-test-tone";
constexpr double kToneHz = 1000.0;
constexpr float kToneLevel = 0.1f; // -20 dBFS
constexpr float kToneLufs = -20.0f;

/** Another program on the JACK graph: plays a sine on both of its outputs. */
class ToneClient
{
public:
    ToneClient()
    {
        client = jack_client_open(kToneClient, JackNoStartServer, nullptr);
        if (client == nullptr)
            return;
        step = 2.0 * M_PI * kToneHz / jack_get_sample_rate(client);
        for (int i = 0; i < 2; ++i)
            ports[i] = jack_port_register(client, i == 0 ? "out_1" : "out_2",
                                          JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client, process, this);
        playing = ports[0] != nullptr && ports[1] != nullptr && jack_activate(client) == 0;
    }

    ~ToneClient()
    {
        if (client != nullptr)
            jack_client_close(client);
    }

    ToneClient(const ToneClient&) = delete;
    ToneClient& operator=(const ToneClient&) = delete;

    bool playing = false;

private:
    static int process(jack_nframes_t frames, void* self)
    {
        auto& tone = *static_cast<ToneClient*>(self);
        auto* left = static_cast<float*>(jack_port_get_buffer(tone.ports[0], frames));
        auto* right = static_cast<float*>(jack_port_get_buffer(tone.ports[1], frames));
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            left[i] = right[i] = kToneLevel * static_cast<float>(std::sin(tone.phase));
            tone.phase = std::fmod(tone.phase + tone.step, 2.0 * M_PI);
        }
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* ports[2] {};
    double phase = 0.0, step = 0.0;
};

std::unique_ptr<LirnProcessor> standaloneProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    auto p = std::make_unique<LirnProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    return p;
}
} // namespace

// Without a server, listing the devices probes JACK twice (JUCE's JACK type and ALSA's "jack"
// device), and the JACK library prints lines of "jack server is not running" for each probe
// unless its messages are muted.
TEST(JackInput, DevicesAreListedBesideALSAWithoutAWordOnStderr)
{
    setenv("JACK_DEFAULT_SERVER", "lirn-test-no-server", 1);
    lirn::muteJackMessages();
    juce::AudioDeviceManager devices;
    testing::internal::CaptureStderr();
    juce::StringArray types;
    for (auto* type : devices.getAvailableDeviceTypes())
        types.add(type->getTypeName());
    const auto printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(types.joinIntoString(" "), "ALSA JACK");
    EXPECT_EQ(juce::String(printed).indexOfIgnoreCase("jack"), -1) << printed;
    unsetenv("JACK_DEFAULT_SERVER");
}

TEST(JackInput, AToneFromAnotherClientIsMeasured)
{
    if (! JackServer::installed())
        GTEST_SKIP() << "jackd is not installed (Debian package jackd2): the JACK input is not "
                        "tested";
    lirn::muteJackMessages();
    const JackServer server;
    ASSERT_TRUE(server.ok()) << "jackd -d dummy did not start";
    const ToneClient tone;
    ASSERT_TRUE(tone.playing);

    auto processor = standaloneProcessor();
    juce::AudioProcessorPlayer player;
    player.setProcessor(processor.get());
    juce::AudioDeviceManager devices;
    devices.addAudioDeviceType(std::unique_ptr<juce::AudioIODeviceType>(
        juce::AudioIODeviceType::createAudioIODeviceType_JACK()));
    // The stand-alone wrapper keeps the user's choice of device in this form.
    const auto saved = juce::parseXML(juce::String("<DEVICESETUP deviceType=\"JACK\" "
                                                   "audioInputDeviceName=\"") +
                                      kToneClient + "\" audioOutputDeviceName=\"system\"/>");
    ASSERT_EQ(devices.initialise(2, 2, saved.get(), false), "");
    auto* device = devices.getCurrentAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getTypeName(), "JACK");
    EXPECT_EQ(device->getActiveInputChannels().countNumberOfSetBits(), 2);

    devices.addAudioCallback(&player);
    auto& analyzer = processor->analyzer;
    // A momentary reading spans 400 ms; wait until it holds only the tone.
    EXPECT_TRUE(waitFor([&] { return analyzer.momentary.load() > kToneLufs - 0.3f; }))
        << "the tone did not reach the analysis";
    EXPECT_NEAR(analyzer.momentary.load(), kToneLufs, 0.2f);
    EXPECT_NEAR(analyzer.blockPeakL.load(), kToneLevel, 1e-4f);
    EXPECT_NEAR(analyzer.blockPeakR.load(), kToneLevel, 1e-4f);
    devices.removeAudioCallback(&player);
    devices.closeAudioDevice();
}
