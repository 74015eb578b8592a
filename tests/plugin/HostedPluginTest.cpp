// Loads the built VST3 and LV2 bundles through JUCE's plug-in hosting, the way a DAW does, and
// checks that audio passes through bit for bit and that the state, with every choice an editor
// makes, survives a save and reload.

#include "CanvasSettings.h"
#include "Editor.h"
#include "Signals.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>

namespace
{
// Sessions store this identifier: changing it orphans every saved LV2 session.
constexpr const char* kLv2Uri = "https://quenmoor.com/plugins/lirn";

enum class Format
{
    vst3,
    lv2
};

const char* nameOf(Format f)
{
    return f == Format::vst3 ? "VST3" : "LV2";
}

// JUCE's LV2 host reads ~/.lv2 when its format is created, so HOME must point at a scratch folder
// linking the built bundle before then. One host serves the whole run, as in a DAW.
class Host : public ::testing::Environment
{
public:
    // No assertions here: gtest turns a failed environment into skipped tests, which CTest passes.
    void SetUp() override
    {
        scratch =
            juce::File::getSpecialLocation(juce::File::tempDirectory)
                // CTest runs the cases as parallel processes: the pid keeps their folders apart.
                .getNonexistentChildFile("lirn-hosted-" + juce::String(::getpid()), "");
        const auto lv2 = scratch.getChildFile(".lv2");
        if (! lv2.createDirectory() ||
            ! juce::File(LIRN_LV2_BUNDLE).createSymbolicLink(lv2.getChildFile("LIRN.lv2"), true))
            problem = "cannot link the LV2 bundle into " + lv2.getFullPathName();
        if (const char* home = std::getenv("HOME"))
            oldHome = home;
        ::setenv("HOME", scratch.getFullPathName().toRawUTF8(), 1);

        formats = std::make_unique<juce::AudioPluginFormatManager>();
        vst3 = new juce::VST3PluginFormat();
        lv2Format = new juce::LV2PluginFormat();
        formats->addFormat(vst3);
        formats->addFormat(lv2Format);
    }

    void TearDown() override
    {
        formats.reset();
        scratch.deleteRecursively();
        if (oldHome.isNotEmpty())
            ::setenv("HOME", oldHome.toRawUTF8(), 1);
    }

    juce::AudioPluginFormat& format(Format f) const
    {
        return f == Format::vst3 ? *vst3 : *lv2Format;
    }

    juce::File scratch;
    juce::String problem;
    std::unique_ptr<juce::AudioPluginFormatManager> formats;
    juce::AudioPluginFormat* vst3 = nullptr; // owned by formats
    juce::AudioPluginFormat* lv2Format = nullptr;

private:
    juce::String oldHome;
};

Host* const host = static_cast<Host*>(::testing::AddGlobalTestEnvironment(new Host));

void describe(Format f, juce::PluginDescription& out)
{
    const juce::String identifier =
        f == Format::vst3 ? juce::File(LIRN_VST3_BUNDLE).getFullPathName() : juce::String(kLv2Uri);
    ASSERT_TRUE(host->problem.isEmpty()) << host->problem;
    juce::OwnedArray<juce::PluginDescription> found;
    host->format(f).findAllTypesForFile(found, identifier);
    ASSERT_EQ(found.size(), 1) << nameOf(f) << " plug-ins found at " << identifier;
    out = *found[0];
}

void instantiate(Format f, double rate, int block, std::unique_ptr<juce::AudioPluginInstance>& out)
{
    juce::PluginDescription description;
    ASSERT_NO_FATAL_FAILURE(describe(f, description));
    juce::String error;
    out = host->formats->createPluginInstance(description, rate, block, error);
    ASSERT_NE(out, nullptr) << nameOf(f) << ": " << error;
}

// Noise to full scale plus values an arithmetic pass would alter: signed zero, denormals (flushed
// under FTZ/DAZ) and samples beyond full scale.
juce::AudioBuffer<float> testSignal(double rate)
{
    const int n = static_cast<int>(rate) / 2 + 37; // leaves a short last block for every size
    const auto noise = lirn::test::noise(rate, n / rate, 1.0, 20240611u);
    const float edges[] = { 0.0f, -0.0f, FLT_TRUE_MIN, -FLT_TRUE_MIN, 1e-39f, -FLT_MIN,
                            1.0f, -1.0f, 1.5f,         -2.0f,         FLT_MAX };
    juce::AudioBuffer<float> signal(2, n);
    std::memcpy(signal.getWritePointer(0), noise.L.data(), sizeof(float) * static_cast<size_t>(n));
    std::memcpy(signal.getWritePointer(1), noise.R.data(), sizeof(float) * static_cast<size_t>(n));
    for (int i = 0; i < static_cast<int>(std::size(edges)); ++i)
    {
        signal.setSample(0, 1000 + 2 * i, edges[i]);
        signal.setSample(1, 1001 + 2 * i, edges[i]);
    }
    return signal;
}

::testing::AssertionResult bitExact(const juce::AudioBuffer<float>& expected,
                                    const juce::AudioBuffer<float>& actual)
{
    if (expected.getNumChannels() != actual.getNumChannels() ||
        expected.getNumSamples() != actual.getNumSamples())
        return ::testing::AssertionFailure() << "shape differs";
    for (int c = 0; c < expected.getNumChannels(); ++c)
    {
        const float* e = expected.getReadPointer(c);
        const float* a = actual.getReadPointer(c);
        for (int i = 0; i < expected.getNumSamples(); ++i)
            if (std::memcmp(e + i, a + i, sizeof(float)) != 0)
                return ::testing::AssertionFailure() << "channel " << c << " sample " << i
                                                     << ": expected " << e[i] << " got " << a[i];
    }
    return ::testing::AssertionSuccess();
}

// Writes the signal as a 32-bit float WAV and reads it back, as a DAW's audio track would.
void throughWav(const juce::AudioBuffer<float>& signal, double rate, juce::AudioBuffer<float>& out)
{
    const auto file = host->scratch.getNonexistentChildFile("noise", ".wav");
    juce::WavAudioFormat wav;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(file), rate,
                                static_cast<unsigned>(signal.getNumChannels()), 32, {}, 0));
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(writer->writeFromAudioSampleBuffer(signal, 0, signal.getNumSamples()));
    }
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(new juce::FileInputStream(file), true));
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->sampleRate, rate);
    out.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    ASSERT_TRUE(reader->read(&out, 0, out.getNumSamples(), 0, true, true));
    ASSERT_TRUE(bitExact(signal, out)) << "the WAV round trip itself";
}

bool useLayout(juce::AudioPluginInstance& plugin, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    return plugin.setBusesLayout(layout);
}

// Runs the input through in blocks, the last one short, reusing one buffer as a DAW does.
juce::AudioBuffer<float> process(juce::AudioPluginInstance& plugin,
                                 const juce::AudioBuffer<float>& input, double rate, int block)
{
    const int channels = input.getNumChannels();
    const int total = input.getNumSamples();
    juce::AudioBuffer<float> io(channels, block), output(channels, total);
    juce::MidiBuffer midi;
    plugin.prepareToPlay(rate, block);
    for (int start = 0; start < total; start += block)
    {
        const int n = juce::jmin(block, total - start);
        io.setSize(channels, n, false, false, true);
        for (int c = 0; c < channels; ++c)
            io.copyFrom(c, 0, input, c, start, n);
        plugin.processBlock(io, midi);
        for (int c = 0; c < channels; ++c)
            output.copyFrom(c, start, io, c, 0, n);
        midi.clear();
    }
    plugin.releaseResources();
    return output;
}

juce::AudioBuffer<float> firstChannel(const juce::AudioBuffer<float>& stereo)
{
    juce::AudioBuffer<float> mono(1, stereo.getNumSamples());
    mono.copyFrom(0, 0, stereo, 0, 0, stereo.getNumSamples());
    return mono;
}

class HostedFormat : public ::testing::TestWithParam<Format>
{
};

std::string formatName(const ::testing::TestParamInfo<Format>& info)
{
    return nameOf(info.param);
}

TEST_P(HostedFormat, DescribesAStereoEffectWithoutMidi)
{
    juce::PluginDescription d;
    ASSERT_NO_FATAL_FAILURE(describe(GetParam(), d));
    EXPECT_EQ(d.name, "LIRN");
    EXPECT_FALSE(d.isInstrument);
    EXPECT_EQ(d.numInputChannels, 2);
    EXPECT_EQ(d.numOutputChannels, 2);
    // The build's one version reaches hosts. JUCE's LV2 host reads none from any bundle, so the
    // bundle's description is read as lilv-based hosts read it.
    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ(d.version, LIRN_VERSION);
    }
    else
    {
        const auto dsp = juce::File(LIRN_LV2_BUNDLE).getChildFile("dsp.ttl").loadFileAsString();
        const auto parts = juce::StringArray::fromTokens(LIRN_VERSION, ".", "");
        EXPECT_TRUE(dsp.contains("lv2:minorVersion " + parts[1] + " ;")) << dsp;
        EXPECT_TRUE(dsp.contains("lv2:microVersion " + parts[2] + " ;"));
        EXPECT_TRUE(dsp.contains("doap:revision \"" LIRN_VERSION "\""));
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    ASSERT_NO_FATAL_FAILURE(instantiate(GetParam(), 48000.0, 512, plugin));
    EXPECT_FALSE(plugin->acceptsMidi());
    EXPECT_FALSE(plugin->producesMidi());
    EXPECT_EQ(plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ(plugin->getTotalNumOutputChannels(), 2);
}

TEST_P(HostedFormat, StateReloadsIdenticallyAndStaysBitExact)
{
    constexpr double rate = 96000.0;
    constexpr int block = 1000;
    juce::AudioBuffer<float> input;
    ASSERT_NO_FATAL_FAILURE(throughWav(testSignal(rate), rate, input));

    juce::MemoryBlock saved, resaved;
    {
        std::unique_ptr<juce::AudioPluginInstance> first;
        ASSERT_NO_FATAL_FAILURE(instantiate(GetParam(), rate, block, first));
        process(*first, input, rate, block);
        first->getStateInformation(saved);
    }
    ASSERT_GT(saved.getSize(), 0u);

    std::unique_ptr<juce::AudioPluginInstance> second;
    ASSERT_NO_FATAL_FAILURE(instantiate(GetParam(), rate, block, second));
    second->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    second->getStateInformation(resaved);
    EXPECT_EQ(saved, resaved) << "saved:\n"
                              << saved.toString() << "\nresaved:\n"
                              << resaved.toString();
    EXPECT_TRUE(bitExact(input, process(*second, input, rate, block)));
}

// A variable a user once exported for the stand-alone app reaches a DAW started from the same
// shell: a plug-in never reads it, and the host's audio passes untouched.
TEST_P(HostedFormat, AnAuditionFileInTheEnvironmentLeavesTheHostsAudioUntouched)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    juce::AudioBuffer<float> input;
    ASSERT_NO_FATAL_FAILURE(throughWav(testSignal(rate), rate, input));
    const auto song = host->scratch.getNonexistentChildFile("song", ".wav");
    {
        juce::AudioBuffer<float> tone(2, static_cast<int>(rate));
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample(0, i, 0.5f * std::sin(0.06f * static_cast<float>(i)));
        tone.copyFrom(1, 0, tone, 0, 0, tone.getNumSamples());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(song), rate, 2, 24, {}, 0));
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(writer->writeFromAudioSampleBuffer(tone, 0, tone.getNumSamples()));
    }
    ::setenv("LIRN_AUDITION", song.getFullPathName().toRawUTF8(), 1);
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    instantiate(GetParam(), rate, block, plugin);
    ::unsetenv("LIRN_AUDITION");
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(bitExact(input, process(*plugin, input, rate, block)));
}

// The editor's choices travel in the state blob: made by an editor, restored through the VST3
// wrapper into an instance, saved by the host, restored into a second instance and saved again,
// then read back by a new editor. The host's blob is JUCE's VST3 state: the component's bytes in
// base64 inside an XML element.
juce::MemoryBlock asVst3HostState(const juce::MemoryBlock& component)
{
    juce::XmlElement head("VST3PluginState");
    head.createNewChildElement("IComponent")->addTextElement(component.toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary(head, state);
    return state;
}

juce::MemoryBlock componentOfVst3HostState(const juce::MemoryBlock& state)
{
    juce::MemoryBlock component;
    if (const auto head = juce::AudioProcessor::getXmlFromBinary(state.getData(),
                                                                 static_cast<int>(state.getSize())))
        if (const auto* element = head->getChildByName("IComponent"))
            component.fromBase64Encoding(element->getAllSubText());
    return component;
}

TEST(HostedVst3, EditorChoicesSurviveTheHostsSaveAndRestore)
{
    juce::MemoryBlock made;
    LirnProcessor maker;
    maker.setFilmLook({ 2, "Title", "Artist", "/tmp/art.png", true, 0.5f });
    {
        LirnEditor editor(maker);
        editor.presets.applyPreset(36);
        editor.presets.applyLayout(12);
        editor.presets.setTiles({ 22, 104, -1, 7, 113, 250 });
        editor.presets.setPalette(9);
        float value = 0.5f;
        for (const auto& setting : lirn::kCanvasSettings)
            (editor.canvas.*setting.field) = value += 0.1f;
        editor.canvas.targetIndex = 5;
        editor.presets.cycleAuto();
        editor.presets.setPresetName("late mix");
        editor.presets.writeState();
    }
    maker.getStateInformation(made);

    juce::MemoryBlock restored;
    {
        std::unique_ptr<juce::AudioPluginInstance> first, second;
        ASSERT_NO_FATAL_FAILURE(instantiate(Format::vst3, 48000.0, 512, first));
        const auto given = asVst3HostState(made);
        first->setStateInformation(given.getData(), static_cast<int>(given.getSize()));
        juce::MemoryBlock hosted;
        first->getStateInformation(hosted);
        ASSERT_NO_FATAL_FAILURE(instantiate(Format::vst3, 48000.0, 512, second));
        second->setStateInformation(hosted.getData(), static_cast<int>(hosted.getSize()));
        second->getStateInformation(restored);
    }

    LirnProcessor reader;
    const auto component = componentOfVst3HostState(restored);
    ASSERT_GT(component.getSize(), 0u);
    reader.setStateInformation(component.getData(), static_cast<int>(component.getSize()));
    LirnEditor editor(reader);
    EXPECT_EQ(editor.canvas.layoutIndex.load(), 12);
    EXPECT_EQ(editor.presets.tiles(), (std::vector<int> { 22, 104, -1, 7, 113, 250 }));
    EXPECT_EQ(editor.canvas.paletteIndex.load(), 9);
    float value = 0.5f;
    for (const auto& setting : lirn::kCanvasSettings)
        EXPECT_FLOAT_EQ((editor.canvas.*setting.field).load(), value += 0.1f) << setting.key;
    EXPECT_EQ(editor.canvas.targetIndex.load(), 5);
    EXPECT_EQ(editor.canvas.autoBars.load(), 4);
    EXPECT_EQ(editor.presets.presetName(), "late mix");
    const auto look = reader.copyFilmLook();
    EXPECT_EQ(look.templateIndex, 2);
    EXPECT_EQ(look.title, "Title");
    EXPECT_EQ(look.artist, "Artist");
    EXPECT_EQ(look.artPath, "/tmp/art.png");
    EXPECT_TRUE(look.showMark);
    EXPECT_FLOAT_EQ(look.artAlpha, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Formats, HostedFormat, ::testing::Values(Format::vst3, Format::lv2),
                         formatName);

using Case = std::tuple<Format, double, int>; // format, sample rate, block size

class HostedPassthrough : public ::testing::TestWithParam<Case>
{
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    const auto [format, rate, block] = info.param;
    return std::string(nameOf(format)) + "_" + std::to_string(static_cast<int>(rate)) + "Hz_" +
           std::to_string(block);
}

TEST_P(HostedPassthrough, IsBitExactInStereoAndMono)
{
    const auto [format, rate, block] = GetParam();
    juce::AudioBuffer<float> stereo;
    ASSERT_NO_FATAL_FAILURE(throughWav(testSignal(rate), rate, stereo));

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    ASSERT_NO_FATAL_FAILURE(instantiate(format, rate, block, plugin));
    ASSERT_TRUE(useLayout(*plugin, juce::AudioChannelSet::stereo()));
    EXPECT_TRUE(bitExact(stereo, process(*plugin, stereo, rate, block))) << "stereo";

    // VST3 negotiates layouts, so a mono track must get mono; LV2's ports are fixed at stereo.
    const bool monoAccepted = useLayout(*plugin, juce::AudioChannelSet::mono());
    EXPECT_TRUE(monoAccepted || format == Format::lv2) << "mono layout refused";
    if (monoAccepted)
    {
        const auto mono = firstChannel(stereo);
        EXPECT_TRUE(bitExact(mono, process(*plugin, mono, rate, block))) << "mono";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostedPassthrough,
                         ::testing::Combine(::testing::Values(Format::vst3, Format::lv2),
                                            ::testing::Values(44100.0, 96000.0),
                                            ::testing::Values(64, 512, 1000)),
                         caseName);

} // namespace
