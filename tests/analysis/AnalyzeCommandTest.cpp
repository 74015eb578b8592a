// lirn-analyze: its figures against libebur128 on the same decoded samples, and its error paths.
#include "FileAnalysis.h"
#include "ReferenceMeter.h"
#include "Signals.h"

#include <ebur128.h>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <sys/wait.h>

using namespace lirn;
using namespace lirn::test;

namespace
{
// The figures libebur128 gives for one file.
struct Reference
{
    double integrated = 0.0, lra = 0.0, truePeakDb = 0.0;
};

// Each test has its own folder: CTest runs them side by side.
juce::File scratchFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // getNonexistentSibling keeps a folder left over from an earlier run from being reused.
    auto dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile(juce::String("lirn-analyze-") + info->test_suite_name() + "-" +
                                 info->name())
                   .getNonexistentSibling();
    dir.createDirectory();
    return dir;
}

void writeWav(const juce::File& f, const Stereo& s, double rate, int channels, int bits)
{
    f.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> w(wav.createWriterFor(
        new juce::FileOutputStream(f), rate, static_cast<unsigned>(channels), bits, {}, 0));
    // A failed ASSERT here returns only from writeWav, and the calling test continues.
    ASSERT_NE(w, nullptr);
    // With one channel, only chans[0] is written.
    const float* chans[] = { s.L.data(), s.R.data() };
    ASSERT_TRUE(w->writeFromFloatArrays(chans, channels, static_cast<int>(s.size())));
}

// libebur128 on the samples exactly as JUCE decodes them.
Reference referenceOf(const juce::File& f)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(f));
    const int n = static_cast<int>(reader->lengthInSamples);
    const int channels = static_cast<int>(reader->numChannels);
    juce::AudioBuffer<float> buffer(channels, n);
    reader->read(&buffer, 0, n, 0, true, true);
    // Mono is measured as L = R, as the meters do.
    ReferenceMeter meter(reader->sampleRate,
                         EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    // For mono, both pointers refer to channel 0.
    meter.add(buffer.getReadPointer(0), buffer.getReadPointer(channels > 1 ? 1 : 0),
              static_cast<size_t>(n));
    return { meter.integrated(), meter.loudnessRange(), meter.truePeakDb() };
}

Stereo noiseBursts(double rate)
{
    Stereo s;
    // Eight 6 s bursts whose levels span about 34 dB, from seeds 21 to 28, so that gating and
    // loudness range have something to measure.
    const double levels[] = { 0.5, 0.05, 0.8, 0.2, 0.01, 0.6, 0.3, 0.1 };
    uint32_t seed = 21;
    for (double a : levels)
        append(s, lowPassed(noise(rate, 6.0, a, seed++), rate, 6000.0));
    return s;
}

Stereo sweep(double rate)
{
    Stereo s;
    const auto n = static_cast<size_t>(50.0 * rate);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        // An exponential sweep from 30 Hz to 15 kHz over 50 s, with amplitude rising from 0.2 to
        // 0.9 and R at 0.8 of L. The phase is summed sample by sample, so it stays continuous as
        // the frequency moves.
        phase += 2.0 * 3.14159265358979323846 * 30.0 * std::pow(500.0, t) / rate;
        const auto v = static_cast<float>((0.2 + 0.7 * t) * std::sin(phase));
        s.L.push_back(v);
        s.R.push_back(0.8f * v);
    }
    return s;
}

// Syllable-like bursts of band-limited noise with pauses, as speech moves.
Stereo speechLike(double rate)
{
    Stereo s;
    for (int i = 0; i < 120; ++i)
    {
        // Syllables last 0.12 to 0.32 s, with cutoffs from 800 to 2000 Hz and peaks from 0.3 to
        // 0.5. Pauses are 0.08 s, and every seventh is 0.6 s.
        const double length = 0.12 + 0.05 * (i % 5);
        Stereo syllable =
            lowPassed(noise(rate, length, 0.3 + 0.1 * (i % 3), static_cast<uint32_t>(100 + i)),
                      rate, 800.0 + 400.0 * (i % 4));
        append(s, syllable);
        append(s, noise(rate, i % 7 == 6 ? 0.6 : 0.08, 0.002, static_cast<uint32_t>(300 + i)));
    }
    return s;
}

int runCommand(const juce::String& args)
{
    // Output is discarded, so only the exit status is checked.
    const juce::String command = juce::String(LIRN_ANALYZE_PATH) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(command.toRawUTF8());
    // Returns -1 when the command did not exit normally, for example when a signal killed it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

struct ProgrammeCase
{
    const char* name;
    Stereo (*make)(double);
    double rate;
    int channels;
};

class AnalyzeAgainstLibebur128 : public ::testing::TestWithParam<ProgrammeCase>
{
};

TEST_P(AnalyzeAgainstLibebur128, IntegratedTruePeakAndRangeAgree)
{
    const auto c = GetParam();
    const auto f = scratchFolder().getChildFile(juce::String(c.name) + ".wav");
    // Written as 24-bit, and then both meters read the same decoded file.
    writeWav(f, c.make(c.rate), c.rate, c.channels, 24);
    const auto ours = analyseFile(f);
    ASSERT_TRUE(ours.ok) << ours.error;
    const auto ref = referenceOf(f);
    EXPECT_NEAR(ours.integratedLufs, ref.integrated, 0.1);
    EXPECT_NEAR(ours.truePeakMaxDbtp, ref.truePeakDb, 0.2);
    EXPECT_NEAR(ours.lraLu, ref.lra, 1.0);
    EXPECT_EQ(ours.channels, c.channels);
    // The rate is compared exactly, because both values come from the case's own rate.
    EXPECT_EQ(ours.sampleRate, c.rate);
    f.getParentDirectory().deleteRecursively();
}

INSTANTIATE_TEST_SUITE_P(
    Programmes, AnalyzeAgainstLibebur128,
    ::testing::Values(ProgrammeCase { "bursts_44k_stereo", noiseBursts, 44100.0, 2 },
                      ProgrammeCase { "bursts_96k_mono", noiseBursts, 96000.0, 1 },
                      ProgrammeCase { "sweep_96k_stereo", sweep, 96000.0, 2 },
                      ProgrammeCase { "sweep_44k_mono", sweep, 44100.0, 1 },
                      ProgrammeCase { "speech_44k_stereo", speechLike, 44100.0, 2 },
                      ProgrammeCase { "speech_96k_stereo", speechLike, 96000.0, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnalyzeCommand, ReportsUnusableFilesAndBadArguments)
{
    const auto dir = scratchFolder();
    const auto empty = dir.getChildFile("empty.wav");
    // A zero-byte file.
    empty.replaceWithData("", 0);
    const auto garbage = dir.getChildFile("garbage.wav");
    juce::MemoryBlock bytes(4096);
    // The fixed seed gives the same bytes on each run.
    juce::Random(5).fillBitsRandomly(bytes.getData(), bytes.getSize());
    garbage.replaceWithData(bytes.getData(), bytes.getSize());

    // A real file cut inside its header, and one cut inside its data.
    const auto whole = dir.getChildFile("whole.wav");
    writeWav(whole, noise(48000.0, 1.0, 0.5, 8), 48000.0, 2, 16);
    juce::MemoryBlock wav;
    whole.loadFileAsData(wav);
    const auto cutHeader = dir.getChildFile("cut-header.wav");
    cutHeader.replaceWithData(wav.getData(), 30);
    const auto cutData = dir.getChildFile("cut-data.wav");
    cutData.replaceWithData(wav.getData(), wav.getSize() / 2);

    struct Case
    {
        juce::String args;
        int status;
    };
    // As the table expects, argument errors exit with 64, unusable input with 2, and measured
    // files with 0.
    const Case cases[] = {
        { "", 64 },
        { "--json", 64 },
        { "--bogus " + whole.getFullPathName(), 64 },
        { whole.getFullPathName() + " " + whole.getFullPathName(), 64 },
        { dir.getChildFile("missing.wav").getFullPathName(), 2 },
        { dir.getFullPathName(), 2 },
        { empty.getFullPathName(), 2 },
        { garbage.getFullPathName(), 2 },
        { cutHeader.getFullPathName(), 2 },
        { cutData.getFullPathName() + " --json", 0 }, // the samples that exist are measured
        { whole.getFullPathName(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(runCommand(c.args), c.status) << c.args;
    dir.deleteRecursively();
}

TEST(AnalyzeCommand, JsonHasEveryKey)
{
    const auto dir = scratchFolder();
    const auto f = dir.getChildFile("tone.wav");
    // 997 Hz at -20 dBFS on both channels, which should read -20 LUFS integrated.
    writeWav(f, sineSegments(48000.0, 997.0, { { -20.0, 5.0 } }), 48000.0, 2, 24);
    const auto out = dir.getChildFile("out.json");
    // stdout is redirected into out.json, and the command must exit with 0.
    ASSERT_EQ(std::system((juce::String(LIRN_ANALYZE_PATH) + " --json " + f.getFullPathName() +
                           " > " + out.getFullPathName())
                              .toRawUTF8()),
              0);
    const auto parsed = juce::JSON::parse(out);
    ASSERT_TRUE(parsed.isObject());
    for (const char* key :
         { "integrated_lufs", "lra_lu", "momentary_max_lufs", "short_term_max_lufs",
           "true_peak_max_dbtp", "sample_peak_max_dbfs", "plr_db", "clips", "true_peak_overs",
           "duration_s", "sample_rate", "channels" })
        EXPECT_TRUE(parsed.hasProperty(key)) << key;
    EXPECT_NEAR(static_cast<double>(parsed["integrated_lufs"]), -20.0, 0.1);
    // Five seconds at 48000 Hz is 240000 samples.
    EXPECT_NEAR(static_cast<double>(parsed["duration_s"]), 5.0, 1e-3);
    EXPECT_EQ(static_cast<int>(parsed["sample_rate"]), 48000);
    dir.deleteRecursively();
}
