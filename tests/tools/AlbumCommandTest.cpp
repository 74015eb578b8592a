// lirn-analyze over several files of real material: album figures against libebur128's
// multi-state calls, output in the order of the arguments whatever finishes first, failures
// reported while the rest is measured, and CSV that survives any file name.
#include "CommandRun.h"
#include "MusicFiles.h"

#include <ebur128.h>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

using namespace lirn::test;

namespace
{
juce::String analyze()
{
    return LIRN_ANALYZE_PATH;
}

// libebur128 on a file exactly as JUCE decodes it; mono as L = R, as the meters measure it.
std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> referenceOf(const juce::File& f)
{
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> none(nullptr, [](ebur128_state*) {});
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(f.createInputStream().release(), true));
    if (reader == nullptr)
        return none;
    const int n = static_cast<int>(reader->lengthInSamples);
    const int channels = static_cast<int>(reader->numChannels);
    juce::AudioBuffer<float> buffer(channels, n);
    reader->read(&buffer, 0, n, 0, true, true);
    std::vector<float> interleaved(static_cast<size_t>(2 * n));
    for (int i = 0; i < n; ++i)
    {
        interleaved[static_cast<size_t>(2 * i)] = buffer.getSample(0, i);
        interleaved[static_cast<size_t>(2 * i + 1)] = buffer.getSample(channels > 1 ? 1 : 0, i);
    }
    auto* state = ebur128_init(2, static_cast<unsigned long>(reader->sampleRate),
                               EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_float(state, interleaved.data(), static_cast<size_t>(n));
    return { state, [](ebur128_state* s) { ebur128_destroy(&s); } };
}

double truePeakDb(ebur128_state* s)
{
    double l = 0.0, r = 0.0;
    ebur128_true_peak(s, 0, &l);
    ebur128_true_peak(s, 1, &r);
    return 20.0 * std::log10(std::max(l, r));
}

// Lines of JSON objects, one each.
std::vector<juce::var> jsonLines(const juce::String& text)
{
    std::vector<juce::var> objects;
    for (const auto& line : juce::StringArray::fromLines(text.trim()))
        objects.push_back(juce::JSON::parse(line));
    return objects;
}

// RFC 4180 read back: quoted fields may hold commas, doubled quotes and line breaks.
std::vector<juce::StringArray> csvRows(const juce::String& text)
{
    std::vector<juce::StringArray> rows(1);
    juce::String field;
    bool quoted = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (quoted && c == '"' && *(p + 1) == '"')
        {
            field << '"';
            ++p;
        }
        else if (c == '"')
            quoted = ! quoted;
        else if (! quoted && c == ',')
        {
            rows.back().add(field);
            field.clear();
        }
        else if (! quoted && c == '\r' && *(p + 1) == '\n')
        {
            rows.back().add(field);
            field.clear();
            rows.emplace_back();
            ++p;
        }
        else
            field << juce::String::charToString(c);
    }
    rows.pop_back(); // after the last CRLF
    return rows;
}

class AnalyzeMany : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        missing = musicToolsMissing();
        if (missing.isNotEmpty())
            return;
        // A random name: the suite's tests run side by side in programs of their own.
        folder = juce::File::createTempFile("lirn-analyze-many");
        folder.createDirectory();
        // A loud song, a quiet one at another rate, and speech: an album whose pooled figures
        // differ from any average of its items'.
        made = makeSong(folder.getChildFile("song.wav"), 9, -1.0, 44100) &&
               makeSong(folder.getChildFile("ballad.wav"), 12, -9.0, 48000) &&
               makeSpeech(folder.getChildFile("speech.wav"),
                          "Loudness is measured over blocks of four hundred milliseconds. The "
                          "pauses between the words are gated away, so speech reads as loud as "
                          "it sounds to a listener.");
    }
    static void TearDownTestSuite() { folder.deleteRecursively(); }

    void SetUp() override
    {
        if (missing.isNotEmpty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(made) << "sox or espeak-ng failed in " << folder.getFullPathName();
    }

    static inline juce::String missing;
    static inline juce::File folder;
    static inline bool made = false;
};

TEST_F(AnalyzeMany, AlbumIsOneProgrammeAsLibebur128MeasuresIt)
{
    const char* names[] = { "song.wav", "ballad.wav", "speech.wav" };
    const auto run = runCommand(analyze(), folder, "--json --album song.wav ballad.wav speech.wav");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;

    std::vector<std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>> states;
    std::vector<ebur128_state*> raw;
    double peak = -120.0, duration = 0.0;
    for (size_t i = 0; i < 3; ++i)
    {
        states.push_back(referenceOf(folder.getChildFile(names[i])));
        ASSERT_NE(states.back(), nullptr) << names[i];
        raw.push_back(states.back().get());
        const auto& ours = lines[i];
        EXPECT_EQ(ours["file"].toString(), names[i]);
        double integrated = 0.0;
        ebur128_loudness_global(raw.back(), &integrated);
        EXPECT_NEAR(static_cast<double>(ours["integrated_lufs"]), integrated, 0.1) << names[i];
        peak = std::max(peak, static_cast<double>(ours["true_peak_max_dbtp"]));
        duration += static_cast<double>(ours["duration_s"]);
    }

    double integrated = 0.0, range = 0.0;
    ASSERT_EQ(ebur128_loudness_global_multiple(raw.data(), raw.size(), &integrated),
              EBUR128_SUCCESS);
    ASSERT_EQ(ebur128_loudness_range_multiple(raw.data(), raw.size(), &range), EBUR128_SUCCESS);
    const auto& album = lines[3];
    EXPECT_EQ(album["item"].toString(), "album");
    EXPECT_NEAR(static_cast<double>(album["integrated_lufs"]), integrated, 0.1);
    EXPECT_NEAR(static_cast<double>(album["lra_lu"]), range, 0.1);
    EXPECT_NEAR(static_cast<double>(album["true_peak_max_dbtp"]),
                std::max({ truePeakDb(raw[0]), truePeakDb(raw[1]), truePeakDb(raw[2]) }), 0.2);
    EXPECT_EQ(static_cast<double>(album["true_peak_max_dbtp"]), peak);
    EXPECT_NEAR(static_cast<double>(album["duration_s"]), duration, 0.002);
    EXPECT_TRUE(album["sample_rate"].isVoid() || album["sample_rate"].isUndefined());
}

// The order of the output is the order of the arguments; a file that fails is named on stderr
// while the others are measured, and the status says so. CSV's columns are JSON's keys, and a
// name with a comma, quotes and a line break comes back whole.
TEST_F(AnalyzeMany, OrderFailuresAndCsv)
{
    const juce::String odd = "we said \"no\",\nthen yes.wav";
    ASSERT_TRUE(folder.getChildFile("speech.wav").copyFileTo(folder.getChildFile(odd)));
    const juce::String args =
        "ballad.wav missing.wav " + odd.quoted('\'') + " garbage.txt speech.wav --album";
    folder.getChildFile("garbage.txt").replaceWithText("not audio");

    const auto json = runCommand(analyze(), folder, "--json " + args);
    const auto csv = runCommand(analyze(), folder, "--csv " + args);
    for (const auto* r : { &json, &csv })
    {
        EXPECT_EQ(r->status, 2);
        // Reasons in the order of the arguments, and nothing else: no progress in a pipe.
        EXPECT_EQ(juce::StringArray::fromLines(r->err.trim()),
                  juce::StringArray({ "lirn-analyze: missing.wav: no such file",
                                      "lirn-analyze: garbage.txt: not an audio file in a format "
                                      "this program reads" }))
            << r->err;
    }

    const auto objects = jsonLines(json.out);
    ASSERT_EQ(objects.size(), 4u) << json.out;
    const juce::String expected[] = { "ballad.wav", odd, "speech.wav" };
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(objects[i]["file"].toString(), expected[i]);
    // Measured side by side, each file reads as it reads alone.
    const auto alone = jsonLines(runCommand(analyze(), folder, "--json speech.wav").out);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(juce::JSON::toString(alone[0]), juce::JSON::toString(objects[2]));

    const auto rows = csvRows(csv.out);
    ASSERT_EQ(rows.size(), 5u) << csv.out;
    auto* keys = objects[0].getDynamicObject();
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(rows[0].size(), keys->getProperties().size());
    for (int c = 0; c < rows[0].size(); ++c)
    {
        EXPECT_EQ(rows[0][c], keys->getProperties().getName(c).toString());
        for (size_t r = 1; r < rows.size(); ++r)
        {
            const auto& value = objects[r - 1][juce::Identifier(rows[0][c])];
            if (value.isString() || value.isVoid())
                EXPECT_EQ(rows[r][c], value.toString()) << rows[0][c] << " of row " << r;
            else
                EXPECT_EQ(rows[r][c].getDoubleValue(), static_cast<double>(value))
                    << rows[0][c] << " of row " << r;
        }
    }
}
} // namespace
