// lirn-analyze: its figures against libebur128 on the same decoded samples, and its error paths.
#include "CommandRun.h"
#include "FileAnalysis.h"
#include "ReferenceMeter.h"
#include "Signals.h"

#include <ebur128.h>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lirn;
using namespace lirn::test;

namespace
{
// libebur128's figures for one decoded file: integrated loudness, loudness range and true peak in
// dB. The parameterised test compares them with analyseFile's figures to within 0.1, 1.0 and 0.2.
struct Reference
{
    double integrated = 0.0, lra = 0.0, truePeakDb = 0.0;
};

// Every caller deletes the returned folder recursively when it is done, so the prefix is the only
// thing shared between tests.
juce::File scratchFolder()
{
    return lirn::test::scratchFolder("lirn-analyze-");
}

void writeWav(const juce::File& f, const Stereo& s, double rate, int channels, int bits)
{
    // The file is deleted first because a JUCE FileOutputStream opened on an existing file writes
    // after the old contents, which would leave a stale tail behind the new WAV.
    f.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> w(wav.createWriterFor(
        new juce::FileOutputStream(f), rate, static_cast<unsigned>(channels), bits, {}, 0));
    ASSERT_NE(w, nullptr);
    // The 32-bit float path hands over both channel pointers, but only the first `channels` are
    // read, so a mono file takes L alone.
    if (bits == 32)
    {
        const float* chans[] = { s.L.data(), s.R.data() };
        ASSERT_TRUE(w->writeFromFloatArrays(chans, channels, static_cast<int>(s.size())));
        return;
    }
    // Integers scaled by 2^(bits-1) and kept to the top bits, so 1 - 2^-15 is +32767 in 16 bits
    // and -1 is -32768 (JUCE's float path scales by 32767 instead).
    std::vector<int> ints[2];
    // Worked example: 1 - 2^-15 times 2^31 is 2147418112, and its top 16 bits are 32767. -1 gives
    // -2147483648, whose top 16 bits are -32768. +1.0 would be 2^31, which the clamp brings down
    // to 2147483647, so it also ends as 32767 rather than wrapping negative.
    for (int c = 0; c < 2; ++c)
        for (float x : c == 0 ? s.L : s.R)
            ints[c].push_back(static_cast<int>(
                std::clamp(std::llround(x * 2147483648.0), -2147483648LL, 2147483647LL)));
    // The trailing null ends the list of channel pointers, so for mono the writer stops after
    // ints[0].
    const int* chans[] = { ints[0].data(), ints[1].data(), nullptr };
    ASSERT_TRUE(w->write(chans, static_cast<int>(s.size())));
}

// libebur128 on the samples exactly as JUCE decodes them.
Reference referenceOf(const juce::File& f)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // createReaderFor picks whichever registered format recognises the file. The test only ever
    // writes WAV, so this is the same decoder the command is measured through.
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(f));
    const int n = static_cast<int>(reader->lengthInSamples);
    const int channels = static_cast<int>(reader->numChannels);
    juce::AudioBuffer<float> buffer(channels, n);
    reader->read(&buffer, 0, n, 0, true, true);
    // Mono is measured as L = R, as the meters do.
    ReferenceMeter meter(reader->sampleRate,
                         EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    meter.add(buffer.getReadPointer(0), buffer.getReadPointer(channels > 1 ? 1 : 0),
              static_cast<size_t>(n));
    // Only these three figures are checked. Peaks, clips and tempo are covered by the
    // command-level tests below.
    return { meter.integrated(), meter.loudnessRange(), meter.truePeakDb() };
}

// Eight bursts, one per level and each drawn from its own seed (21 to 28), all low-passed at 6
// kHz. The amplitudes run from 0.01 to 0.8, a ratio of 80 or about 38 dB, which gives the loudness
// range a wide spread of blocks to measure.
Stereo noiseBursts(double rate)
{
    Stereo s;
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
        // Phase is accumulated sample by sample rather than computed as f(t)·t, so the changing
        // frequency never makes the waveform jump.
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
    // The properties cycle at different periods: lengths of 0.12 to 0.32 s by i % 5, levels of 0.3
    // to 0.5 by i % 3, and cut-offs of 800 to 2000 Hz by i % 4. Syllables use seeds from 100 and
    // pauses seeds from 300, so no two pieces share noise across the 120 steps.
    for (int i = 0; i < 120; ++i)
    {
        const double length = 0.12 + 0.05 * (i % 5);
        Stereo syllable =
            lowPassed(noise(rate, length, 0.3 + 0.1 * (i % 3), static_cast<uint32_t>(100 + i)),
                      rate, 800.0 + 400.0 * (i % 4));
        append(s, syllable);
        // Pauses are faint noise rather than digital silence. Every seventh one (i = 6, 13, …,
        // 118, seventeen in all) is 0.6 s instead of 0.08 s, so some stretches are long enough for
        // gating to matter.
        append(s, noise(rate, i % 7 == 6 ? 0.6 : 0.08, 0.002, static_cast<uint32_t>(300 + i)));
    }
    return s;
}

// Fixes the program under test to the built lirn-analyze, so each case only supplies its folder
// and argument text.
Run runCommand(const juce::File& folder, const juce::String& args)
{
    return lirn::test::runCommand(LIRN_ANALYZE_PATH, folder, args);
}

// s is taken by value, so each case gets its own altered copy and the shared tone is never
// touched.
Stereo withSample(Stereo s, size_t at, float l, float r)
{
    s.L[at] = l;
    s.R[at] = r;
    return s;
}

// The wave runs 20 samples high and 20 low. 32767/32768 and -1 are exactly the two values writeWav
// turns into +32767 and -32768 in 16 bits. At 16 kHz, 1.05 s gives 16800 samples, which is the
// clip count the test expects.
Stereo squareWave(double rate, double seconds)
{
    Stereo s;
    const auto n = static_cast<size_t>(seconds * rate);
    for (size_t i = 0; i < n; ++i)
        s.L.push_back((i / 20) % 2 == 0 ? 32767.0f / 32768.0f : -1.0f);
    s.R = s.L;
    return s;
}

Stereo endsInPeak(double rate)
{
    // The second of near-silence keeps the sample peak coming only from the two final samples.
    Stereo s = sineSegments(rate, 1000.0, { { -120.0, 1.0 } });
    // A full-scale alternation on the last two samples leaves its overshoot between samples only
    // the interpolation filter can see. This happens only if the meter keeps feeding the filter
    // after the file ends.
    s.L.insert(s.L.end(), { 0.999f, -0.999f });
    s.R.insert(s.R.end(), { 0.999f, -0.999f });
    return s;
}
} // namespace

// The name is used both as the WAV file name and as the instance name, and `make` builds the
// signal at the given rate.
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
    // Written as 24-bit integers, so analyseFile and the reference both read the same quantised
    // samples.
    writeWav(f, c.make(c.rate), c.rate, c.channels, 24);
    const auto ours = analyseFile(f);
    ASSERT_TRUE(ours.ok) << ours.error;
    const auto ref = referenceOf(f);
    EXPECT_NEAR(ours.integratedLufs, ref.integrated, 0.1);
    EXPECT_NEAR(ours.truePeakMaxDbtp, ref.truePeakDb, 0.2);
    EXPECT_NEAR(ours.lraLu, ref.lra, 1.0);
    EXPECT_EQ(ours.channels, c.channels);
    // This also checks that the rate and channel count reported are those of the file as written,
    // mono included.
    EXPECT_EQ(ours.sampleRate, c.rate);
    f.getParentDirectory().deleteRecursively();
}

// gtest instance names may hold only letters, digits and underscores, which is why the case names
// use underscores.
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
    ASSERT_TRUE(empty.create());
    const auto garbage = dir.getChildFile("garbage.wav");
    // Seeding Random with 5 gives the same 4096 bytes on every run, so the "not an audio file"
    // case repeats exactly.
    juce::MemoryBlock bytes(4096);
    juce::Random(5).fillBitsRandomly(bytes.getData(), bytes.getSize());
    garbage.replaceWithData(bytes.getData(), bytes.getSize());

    // A real file cut inside its header, and one cut inside its data.
    const auto whole = dir.getChildFile("whole.wav");
    // One second of 48 kHz stereo 16-bit noise. Its bytes are reused for the cut files, the
    // dash-named file and the file under the ~ folder.
    writeWav(whole, noise(48000.0, 1.0, 0.5, 8), 48000.0, 2, 16);
    juce::MemoryBlock wav;
    whole.loadFileAsData(wav);
    const auto cutHeader = dir.getChildFile("cut-header.wav");
    cutHeader.replaceWithData(wav.getData(), 30);
    const auto cutData = dir.getChildFile("cut-data.wav");
    // Half the file keeps a valid header but loses samples; the command is expected to measure
    // what remains and exit 0.
    cutData.replaceWithData(wav.getData(), wav.getSize() / 2);

    // Names a shell or a library could misread, a pipe, and links that point at each other.
    ASSERT_TRUE(dir.getChildFile("-x.wav").replaceWithData(wav.getData(), wav.getSize()));
    const juce::File tilde(dir.getFullPathName() + "/~"); // getChildFile would go home
    ASSERT_TRUE(tilde.createDirectory());
    ASSERT_TRUE(tilde.getChildFile("t.wav").replaceWithData(wav.getData(), wav.getSize()));
    // A FIFO named like a WAV. The command must reject it as not a regular file, exiting 2 without
    // blocking on the open.
    ASSERT_EQ(::mkfifo(dir.getChildFile("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    // Between the two calls, each of the two names ends up as a link to the other, so resolving
    // either one fails with a link-loop error.
    ASSERT_TRUE(
        dir.getChildFile("loop-a.wav").createSymbolicLink(dir.getChildFile("loop-b.wav"), true));
    ASSERT_TRUE(
        dir.getChildFile("loop-b.wav").createSymbolicLink(dir.getChildFile("loop-a.wav"), true));

    // args is shell text, as the $(…), the quoting and the >/dev/full in the cases rely on.
    struct Case
    {
        juce::String args;
        int status;
        const char* says; // in stderr, or on stdout for --help
    };
    // Statuses are 64 for usage errors, 2 when some file cannot be measured or an option value is
    // bad, 1 when output cannot be written, and 0 for success. "-x.wav" alone reads as an unknown
    // option, and only "--" makes it a file.
    const Case cases[] = {
        { "", 64, "usage" },
        { "--json", 64, "usage" },
        { "--bogus whole.wav", 64, "usage" },
        { "--json --csv whole.wav", 64, "usage" },
        { "--plot whole.wav", 64, "usage" },
        { "--plot p.jpg whole.wav", 64, "--plot must end in .png" },
        // Malformed UTF-8 once overflowed the heap as the argument became a string.
        { "\"$(printf 'a\\300\\200')$(head -c 1000 /dev/zero | tr '\\0' x)\"", 2,
          "a\\xc0\\x80xxx" },
        { "--plot p.png whole.wav whole.wav", 64, "--plot draws one file" },
        { "--palette 3 whole.wav", 64, "go with --plot" },
        { "--plot p.png --palette 14 whole.wav", 2, "bad palette" },
        { "--plot p.png --size 100x50 whole.wav", 2, "bad size" },
        { "--plot p.png --target loud whole.wav", 2, "bad target" },
        { "whole.wav missing.wav", 2, "missing.wav: no such file" },
        { "-x.wav", 64, "usage" },
        { "--help", 0, "usage" },
        { "missing.wav", 2, "missing.wav: no such file" },
        { ".", 2, "is a directory" },
        { "empty.wav", 2, "empty file" },
        { "garbage.wav", 2, "not an audio file" },
        { "cut-header.wav", 2, "not an audio file" },
        { "pipe.wav", 2, "pipe.wav: not a regular file" },
        { "loop-a.wav", 2, "too many levels of symbolic links" },
        { "cut-data.wav --json", 0, "" }, // the samples that exist are measured
        { "--json -- -x.wav", 0, "" },
        { "'~/t.wav'", 0, "" }, // a folder named ~ here, not the home folder
        { "whole.wav >/dev/full", 1, "cannot write the figures" },
        { whole.getFullPathName(), 0, "" },
    };
    // For status 0 the text is looked for on stdout, otherwise on stderr. An empty `says` matches
    // anything, so the success cases check only the status.
    for (const auto& c : cases)
    {
        const auto r = runCommand(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_TRUE((c.status == 0 ? r.out : r.err).contains(c.says)) << c.args << ": " << r.err;
    }
    dir.deleteRecursively();
}

// The name as bytes for a command line: dash's printf, since no shell quoting carries every byte.
juce::String shellBytes(const std::string& bytes)
{
    // Every byte becomes a three-digit octal escape for printf (the letter a, 97, becomes \141),
    // so even bytes that are not valid UTF-8 reach the file system unchanged.
    juce::String octal;
    for (const unsigned char c : bytes)
        octal << juce::String::formatted("\\%03o", static_cast<unsigned>(c));
    // Double quotes keep the substitution's output as a single word, spaces and all.
    return "\"$(printf '" + octal + "')\"";
}

// Names as the system gives them, whatever their bytes: each is measured, written as valid JSON
// with its bytes to be had back, the same in CSV (guarded where a spreadsheet would run it as a
// formula), and shown on a terminal with no control character left to act.
TEST(AnalyzeCommand, AnyNameIsMeasuredAndWrittenBackFaithfully)
{
    const auto dir = scratchFolder();
    const auto whole = dir.getChildFile("whole.wav");
    writeWav(whole, sineSegments(48000.0, 997.0, { { -20.0, 1.0 } }), 48000.0, 2, 16);
    juce::MemoryBlock wav;
    ASSERT_TRUE(whole.loadFileAsData(wav));
    struct Case
    {
        std::string bytes;
        const char *json, *hex, *csv, *shown;
    };
    // Per case: the raw name bytes, and what the program must print for them. That covers the JSON
    // string, the file_hex value (null for some names), the file and file_hex CSV fields, and the
    // stderr rendering. Names that begin with =, +, -, @ or ' gain a leading ' and quotes in CSV.
    const Case cases[] = {
        { "Caf\xe9.wav", "\"Caf\xef\xbf\xbd.wav\"", "\"436166e92e776176\"",
          "Caf\xef\xbf\xbd.wav,436166e92e776176", "Caf\\xe9.wav" },
        { "nul-ish\xc0\x80.wav", "\"nul-ish\xef\xbf\xbd\xef\xbf\xbd.wav\"",
          "\"6e756c2d697368c0802e776176\"",
          "nul-ish\xef\xbf\xbd\xef\xbf\xbd.wav,6e756c2d697368c0802e776176",
          "nul-ish\\xc0\\x80.wav" },
        { "s.wav\xf0", "\"s.wav\xef\xbf\xbd\"", "\"732e776176f0\"",
          "s.wav\xef\xbf\xbd,732e776176f0", "s.wav\\xf0" },
        { "half\xed\xa0\x80.wav", "\"half\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd.wav\"",
          "\"68616c66eda0802e776176\"",
          "half\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd.wav,68616c66eda0802e776176",
          "half\\xed\\xa0\\x80.wav" },
        { "esc\x1b]0;owned\x07.wav", "\"esc\\u001b]0;owned\\u0007.wav\"", "null",
          "esc\x1b]0;owned\x07.wav,", "esc\\x1b]0;owned\\x07.wav" },
        { "=1+2.wav", "\"=1+2.wav\"", "null", "\"'=1+2.wav\",", "=1+2.wav" },
        { "+x.wav", "\"+x.wav\"", "null", "\"'+x.wav\",", "+x.wav" },
        { "-x.wav", "\"-x.wav\"", "null", "\"'-x.wav\",", "-x.wav" },
        { "@x.wav", "\"@x.wav\"", "null", "\"'@x.wav\",", "@x.wav" },
        { "'x.wav", "\"'x.wav\"", "null", "\"''x.wav\",", "'x.wav" },
        { "back\\slash \"q\".wav", "\"back\\\\slash \\\"q\\\".wav\"", "null",
          "\"back\\slash \"\"q\"\".wav\",", "back\\slash \"q\".wav" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        // The path is built and opened as raw bytes through fopen rather than juce::File, whose
        // String path could alter bytes that are not valid UTF-8.
        const auto path = dir.getFullPathName().toStdString() + "/" + c.bytes;
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(wav.getData(), 1, wav.getSize(), f), wav.getSize());
        std::fclose(f);
        const auto name = shellBytes(c.bytes);
        // "--" lets names that begin with a dash be read as files rather than options.
        const auto json = runCommand(dir, "--json -- " + name);
        EXPECT_EQ(json.status, 0) << json.err;
        // Pins the key order (item, file, file_hex, then integrated_lufs) and a loudness of
        // -20.something for the 1-second tone.
        EXPECT_TRUE(
            json.out.startsWith("{\"item\": \"file\", \"file\": " + juce::String::fromUTF8(c.json) +
                                ", \"file_hex\": " + c.hex + ", \"integrated_lufs\": -20."))
            << json.out;
        const auto csv = runCommand(dir, "--csv -- " + name);
        // The text after the first CRLF is the first data row, whose item column reads "file".
        EXPECT_TRUE(csv.out.fromFirstOccurrenceOf("\r\n", false, false)
                        .startsWith("file," + juce::String::fromUTF8(c.csv) + ",-20."))
            << csv.out;
        // A name on the terminal: every byte shown, none acted on.
        const auto gone = runCommand(dir, "-- " + shellBytes(c.bytes + ".gone"));
        EXPECT_EQ(gone.err,
                  "lirn-analyze: " + juce::String::fromUTF8(c.shown) + ".gone: no such file\n");
        ::unlink(path.c_str());
    }
    dir.deleteRecursively();
}

// Small files built to break the measurement, each with the figures that show it holds.
TEST(AnalyzeCommand, HostileFilesGiveTrueFigures)
{
    struct Range
    {
        const char* key;
        // Both bounds are inclusive, so equal low and high values demand one exact figure.
        double low, high;
    };
    struct Case
    {
        const char* name;
        Stereo signal;
        double rate;
        int channels, bits;
        int status;
        const char* says; // in stderr
        std::vector<Range> ranges;
    };
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const double rate = 16000.0;
    // At 16 kHz the second segment starts at sample 16000, which is where the nan and inf cases
    // put their bad sample, so the louder part comes after it.
    const auto tone = sineSegments(rate, 1000.0, { { -20.0, 1.0 }, { -6.0, 3.0 } });
    // Expected figures: 16800 clips is 1.05 s × 16000. "short" lasts 0.3 s, under one 400 ms
    // block, so absent figures read -120. At 1 kHz the sample rate itself is refused with status
    // 2. The nyquist case expects true peak and sample peak in the same narrow band.
    const Case cases[] = {
        // One bad sample must not silence the loudness of everything after it.
        { "nan",
          withSample(tone, 16000, kNaN, kNaN),
          rate,
          2,
          32,
          0,
          "1 sample was NaN",
          { { "integrated_lufs", -6.4, -6.0 }, { "true_peak_max_dbtp", -6.1, -5.9 } } },
        { "inf",
          withSample(tone, 16000, kInf, 0.0f),
          rate,
          2,
          32,
          0,
          "1 sample was NaN",
          { { "integrated_lufs", -6.4, -6.0 }, { "true_peak_max_dbtp", -6.1, -5.9 } } },
        // The true-peak filter runs on past the end; the peak reads above its samples.
        { "peak_at_end",
          endsInPeak(rate),
          rate,
          2,
          32,
          0,
          "",
          { { "sample_peak_max_dbfs", -0.01, -0.0 }, { "true_peak_max_dbtp", 0.3, 1.0 } } },
        // Near Nyquist the interpolated points alone read under the samples.
        { "nyquist",
          sineSegments(44100.0, 20000.0, { { -6.0, 1.0 } }),
          44100.0,
          2,
          32,
          0,
          "",
          { { "true_peak_max_dbtp", -6.03, -5.9 }, { "sample_peak_max_dbfs", -6.03, -5.9 } } },
        // Every sample at +32767 or -32768 clips, each once although mono is measured twice.
        { "square",
          squareWave(rate, 1.05),
          rate,
          1,
          16,
          0,
          "",
          { { "clips", 16800, 16800 }, { "sample_peak_max_dbfs", 0.0, 0.0 } } },
        // The loud end reaches the range although the last event is not a tenth.
        { "loud_end",
          sineSegments(rate, 1000.0, { { -40.0, 3.0 }, { -6.0, 0.9 } }),
          rate,
          2,
          24,
          0,
          "",
          { { "lra_lu", 5.0, 30.0 } } },
        { "rate_1k",
          sineSegments(1000.0, 100.0, { { -6.0, 1.0 } }),
          1000.0,
          2,
          16,
          2,
          "unusable sample rate",
          {} },
        { "short",
          sineSegments(rate, 1000.0, { { -6.0, 0.3 } }),
          rate,
          2,
          16,
          0,
          "too short to measure loudness",
          { { "integrated_lufs", -120.0, -120.0 }, { "plr_db", -120.0, -120.0 } } },
    };
    const auto dir = scratchFolder();
    for (const auto& c : cases)
    {
        const auto f = dir.getChildFile(juce::String(c.name) + ".wav");
        writeWav(f, c.signal, c.rate, c.channels, c.bits);
        // The file name comes before --json, so option order is also exercised.
        const auto json = runCommand(dir, f.getFileName() + " --json");
        EXPECT_EQ(json.status, c.status) << c.name;
        EXPECT_TRUE(json.err.contains(c.says)) << c.name << ": " << json.err;
        // For failing cases stdout holds nothing to parse and `ranges` is empty, so no key is read
        // from the void result.
        const auto parsed = juce::JSON::parse(json.out);
        for (const auto& range : c.ranges)
        {
            const double v = parsed[range.key];
            EXPECT_TRUE(v >= range.low && v <= range.high)
                << c.name << " " << range.key << " = " << v;
        }
        // Only successful runs are checked: true peak must never read below sample peak.
        if (c.status == 0)
        {
            EXPECT_GE(static_cast<double>(parsed["true_peak_max_dbtp"]),
                      static_cast<double>(parsed["sample_peak_max_dbfs"]))
                << c.name;
        }
        // Text and JSON agree on what is absent; nothing reads as minus zero.
        const auto text = runCommand(dir, f.getFileName());
        EXPECT_EQ(text.status, c.status) << c.name;
        // Splitting on spaces and newlines means a value such as "-0.05" is not mistaken for a
        // whole "-0.0" token.
        const auto words = juce::StringArray::fromTokens(text.out, " \n", "");
        EXPECT_FALSE(words.contains("-0.0")) << c.name << "\n" << text.out;
        // The text form shows an absent PLR as "--.-" on its line, while JSON gives -120. The two
        // must agree on every successful case.
        const bool plrAbsent = text.out.fromFirstOccurrenceOf("PLR", false, false)
                                   .upToFirstOccurrenceOf("\n", false, false)
                                   .contains("--.-");
        if (c.status == 0)
        {
            EXPECT_EQ(plrAbsent, static_cast<double>(parsed["plr_db"]) == -120.0) << c.name;
        }
    }
    dir.deleteRecursively();
}

TEST(AnalyzeCommand, JsonHasEveryKeyAndTheTempoOfABeat)
{
    const auto dir = scratchFolder();
    const auto f = dir.getChildFile("tone.wav");
    // A 5-second tone at 48 kHz; integrated loudness is checked against -20 and duration to within
    // 1 ms.
    writeWav(f, sineSegments(48000.0, 997.0, { { -20.0, 5.0 } }), 48000.0, 2, 24);
    const auto drum = dir.getChildFile("drums.wav");
    writeWav(drum, drums(48000.0, 20.0, beatTimes(20.0, 100.0, 100.0)), 48000.0, 2, 24);
    const auto out = dir.getChildFile("out.json");
    // Output goes through a shell redirect to a file, not a pipe. Two arguments give two JSON
    // lines, in argument order.
    ASSERT_EQ(
        std::system((juce::String(LIRN_ANALYZE_PATH) + " --json " +
                     f.getFullPathName().quoted('\'') + " " + drum.getFullPathName().quoted('\'') +
                     " > " + out.getFullPathName().quoted('\''))
                        .toRawUTF8()),
        0);
    juce::StringArray lines;
    out.readLines(lines);
    const auto parsed = juce::JSON::parse(lines[0]);
    ASSERT_TRUE(parsed.isObject());
    for (const char* key :
         { "integrated_lufs", "lra_lu", "momentary_max_lufs", "short_term_max_lufs",
           "true_peak_max_dbtp", "sample_peak_max_dbfs", "plr_db", "clips", "true_peak_overs",
           "duration_s", "sample_rate", "channels", "tempo_bpm" })
        EXPECT_TRUE(parsed.hasProperty(key)) << key;
    EXPECT_NEAR(static_cast<double>(parsed["integrated_lufs"]), -20.0, 0.1);
    EXPECT_NEAR(static_cast<double>(parsed["duration_s"]), 5.0, 1e-3);
    EXPECT_EQ(static_cast<int>(parsed["sample_rate"]), 48000);
    // JUCE parses JSON null as a void var, so the key is present but holds no tempo.
    EXPECT_TRUE(parsed["tempo_bpm"].isVoid()) << "a tone keeps no beat";
    EXPECT_NEAR(static_cast<double>(juce::JSON::parse(lines[1])["tempo_bpm"]), 100.0, 1.0);
    dir.deleteRecursively();
}

// A reader that has gone (`| head -c 0`) is a failed write: status 1 with the reason, as a full
// disk is, even when the command starts with SIGPIPE's default action as a shell gives it.
TEST(AnalyzeCommand, ClosedPipeIsAFailedWrite)
{
    const auto dir = scratchFolder();
    const auto f = dir.getChildFile("tone.wav");
    writeWav(f, sineSegments(48000.0, 997.0, { { -20.0, 1.0 } }), 48000.0, 2, 24);
    const auto err = dir.getChildFile("stderr.txt");
    int ends[2];
    // The read end is closed at once, so any write the child makes to stdout meets a pipe with no
    // reader.
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    // stderr goes to a file so the reason can be read after the child exits.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.getFullPathName().toRawUTF8(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // SIGPIPE is reset to its default action in the child, which would kill it on that write.
    // WIFEXITED below proves the command handles this itself and exits.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const juce::String path = LIRN_ANALYZE_PATH, file = f.getFullPathName();
    char* argv[] = { const_cast<char*>(path.toRawUTF8()), const_cast<char*>(file.toRawUTF8()),
                     nullptr };
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, &attributes, argv, environ);
    ::close(ends[1]);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    // The broken pipe must be reported like a full disk: exit status 1, with the reason on stderr.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(err.loadFileAsString().contains("cannot write the figures: broken pipe"))
        << err.loadFileAsString();
    dir.deleteRecursively();
}
