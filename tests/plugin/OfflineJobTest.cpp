// The offline job's settings and audio: clamps, refusals, the pre-roll and the range read in.
#include "OfflineJob.h"
#include "TestWav.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>

using namespace lirn;

namespace
{
constexpr double kRate = 48000.0;

// The lambda looks a variable up in the map and gives nullopt when the map lacks it, so each case
// states only the variables it sets and every other one reads as unset.
OfflineRequest fromVariables(const std::map<std::string, juce::String>& variables)
{
    return offlineRequestFromVariables(
        [&](const char* name) -> std::optional<juce::String>
        {
            const auto it = variables.find(name);
            return it == variables.end() ? std::nullopt : std::optional(it->second);
        });
}

// A file whose sample i holds i / length on the left and its negative on the right.
juce::File rampFile(const juce::File& dir, double seconds, int channels)
{
    test::Stereo s;
    // At 20 s this is 960000 samples, and sample i holds i / n, so a sample's value tells where in
    // the file it was read from.
    const auto n = static_cast<size_t>(seconds * kRate);
    for (size_t i = 0; i < n; ++i)
    {
        s.L.push_back(static_cast<float>(i) / static_cast<float>(n));
        // The right channel is the negation of the left, so a job whose right sample equals minus
        // its left shows both channels were read from the same place.
        s.R.push_back(-s.L.back());
    }
    // The channel count is part of the name, so a mono and a stereo ramp in one folder do not
    // overwrite each other.
    const auto file = dir.getChildFile("ramp" + juce::String(channels) + ".wav");
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in a function
    // returning void.
    EXPECT_TRUE(test::writeFloatWav(file, s, kRate, channels));
    return file;
}

struct Scratch
{
    Scratch()
    {
        // A random name: test programs run side by side must never share a folder.
        dir = juce::File::createTempFile("lirn-offline-job");
        // createTempFile gives the unique name; this makes it a folder, which the destructor
        // deletes with everything a test wrote there.
        dir.createDirectory();
    }
    ~Scratch() { dir.deleteRecursively(); }
    juce::File dir;
};
} // namespace

TEST(OfflineJob, VariablesAreClampedLikeTheAppReadsThem)
{
    struct Case
    {
        std::map<std::string, juce::String> variables;
        int fps, width, height;
    };
    // By these cases the frame rate is held between 10 and 60, a scale is held between 0.25 (1080
    // × 0.25 = 270) and 1, and LIRN_W and LIRN_H apply only together; then 1001 becomes 1000, 13
    // becomes 64, 99999 becomes 4096, and LIRN_SCALE leaves them as given.
    const Case cases[] = {
        { {}, 30, 1080, 1920 },
        { { { "LIRN_FPS", "5" } }, 10, 1080, 1920 },
        { { { "LIRN_FPS", "120" } }, 60, 1080, 1920 },
        { { { "LIRN_FPS", "fast" } }, 10, 1080, 1920 }, // not a number reads 0
        { { { "LIRN_FILM", "2" }, { "LIRN_SCALE", "0.5" } }, 30, 540, 540 },
        { { { "LIRN_FILM", "3" } }, 30, 1920, 1080 },
        { { { "LIRN_FILM", "7" } }, 30, 1920, 1080 },
        { { { "LIRN_FILM", "-1" } }, 30, 1080, 1920 },
        { { { "LIRN_SCALE", "0.1" } }, 30, 270, 480 },
        { { { "LIRN_SCALE", "3" } }, 30, 1080, 1920 },
        { { { "LIRN_W", "1001" }, { "LIRN_H", "13" } }, 30, 1000, 64 },
        { { { "LIRN_W", "99999" }, { "LIRN_H", "640" }, { "LIRN_SCALE", "0.5" } }, 30, 4096, 640 },
        { { { "LIRN_W", "640" } }, 30, 1080, 1920 }, // only with both
    };
    for (const auto& c : cases)
    {
        OfflineSettings s;
        juce::String error;
        ASSERT_TRUE(checkOfflineRequest(fromVariables(c.variables), s, error)) << error;
        EXPECT_EQ(s.fps, c.fps);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
    }
    // With no variables at all, the defaults are 450 frames and film format 1.
    OfflineSettings s;
    juce::String error;
    ASSERT_TRUE(checkOfflineRequest(fromVariables({}), s, error));
    EXPECT_EQ(s.totalFrames, 450); // 15 s at 30 fps
    EXPECT_EQ(s.filmFormat, 1);
}

TEST(OfflineJob, TimesThatGiveNoFilmAreRefused)
{
    // Each map must be refused. For example, 0.001 s at 30 fps is 0.03 of a frame, and 4e7 s at 60
    // fps is 2.4e9 frames, more than an int holds (2147483647).
    const std::map<std::string, juce::String> refused[] = {
        { { "LIRN_DUR", "0" } },
        { { "LIRN_DUR", "-3" } },
        { { "LIRN_DUR", "inf" } },
        { { "LIRN_DUR", "nan" } },
        { { "LIRN_DUR", "none" } },
        { { "LIRN_DUR", "0.001" } },
        { { "LIRN_START", "-1" } },
        { { "LIRN_START", "inf" } },
        { { "LIRN_START", "nan" } },
        { { "LIRN_DUR", "1e300" } },
        { { "LIRN_DUR", "4e7" }, { "LIRN_FPS", "60" } },
    };
    for (const auto& variables : refused)
    {
        OfflineSettings s;
        juce::String error;
        // The message shows the first variable's value, to tell which case failed.
        EXPECT_FALSE(checkOfflineRequest(fromVariables(variables), s, error))
            << variables.begin()->second;
        EXPECT_TRUE(error.isNotEmpty());
    }
}

TEST(OfflineJob, TheRangeIsReadWithASecondOfPreroll)
{
    Scratch scratch;
    const auto stereo = rampFile(scratch.dir, 20.0, 2);
    struct Case
    {
        double start, dur;
        int preroll;
        size_t samples;
    };
    // A start of 10 s reads from 9 s: 48000 samples of pre-roll plus 5 s gives 6 s. A start of 0.5
    // s has only 0.5 s before it, so 24000 samples of pre-roll plus 1 s gives 72000. A start of 18
    // s reads from 17 s, where the 20 s file has 3 s left.
    const Case cases[] = {
        { 0.0, 15.0, 0, 15 * 48000 },
        { 10.0, 5.0, 48000, 6 * 48000 },
        { 0.5, 1.0, 24000, 72000 },
        { 18.0, 5.0, 48000, 3 * 48000 }, // past the end: what the file has
        { 30.0, 5.0, 0, 0 },             // beyond it: silence only
    };
    for (const auto& c : cases)
    {
        OfflineRequest r;
        r.input = stereo.getFullPathName();
        r.start = c.start;
        r.dur = c.dur;
        OfflineSettings s;
        OfflineJob job;
        juce::String error;
        ASSERT_TRUE(checkOfflineRequest(r, s, error));
        ASSERT_TRUE(loadOfflineJob(s, job, error)) << error;
        EXPECT_EQ(job.preroll, c.preroll) << c.start;
        EXPECT_EQ(job.audioL.size(), c.samples) << c.start;
        if (c.samples > 0)
        {
            // The first sample of the job is the one a second before the start.
            const double first = std::max(0.0, c.start - 1.0) * kRate;
            // For a start of 10 s this is 9 × 48000 / (20 × 48000) = 0.45.
            EXPECT_NEAR(job.audioL[0], first / (20.0 * kRate), 1e-6);
            EXPECT_EQ(job.audioR[0], -job.audioL[0]);
        }
    }
}

TEST(OfflineJob, AMonoFileGivesIdenticalChannelsAndSilenceFollowsTheEnd)
{
    Scratch scratch;
    OfflineRequest r;
    r.input = rampFile(scratch.dir, 2.0, 1).getFullPathName();
    r.dur = 3.0;
    OfflineSettings s;
    OfflineJob job;
    juce::String error;
    ASSERT_TRUE(checkOfflineRequest(r, s, error));
    ASSERT_TRUE(loadOfflineJob(s, job, error)) << error;
    // The single channel of a mono file fills both channels of the job.
    EXPECT_EQ(job.audioL, job.audioR);

    // Filled with 1.0, so any sample the take failed to write would show as nonzero.
    std::vector<float> L(1000, 1.0f), R(1000, 1.0f);
    // Ten samples before the end: outputs 0 to 9 are the last ten samples, the other 990 are
    // silence, and the position still moves on by the full 1000.
    job.feedPos = static_cast<int64_t>(job.audioL.size()) - 10;
    takeOfflineAudio(job, L.data(), R.data(), 1000);
    EXPECT_EQ(L[9], job.audioL.back());
    for (int i = 10; i < 1000; ++i)
        ASSERT_EQ(L[static_cast<size_t>(i)], 0.0f);
    EXPECT_EQ(job.feedPos, static_cast<int64_t>(job.audioL.size()) + 990);
}

TEST(OfflineJob, UnreadableFilesSayWhy)
{
    Scratch scratch;
    const auto garbage = scratch.dir.getChildFile("garbage.wav");
    garbage.replaceWithText("RIFF but not really a wave file");
    const auto empty = scratch.dir.getChildFile("empty.wav");
    empty.create();
    // A missing file, text that only starts like a wave header, and an empty file each pass the
    // request check; only loading fails, and it must say why.
    for (const auto& file : { scratch.dir.getChildFile("missing.wav"), garbage, empty })
    {
        OfflineRequest r;
        r.input = file.getFullPathName();
        OfflineSettings s;
        OfflineJob job;
        juce::String error;
        ASSERT_TRUE(checkOfflineRequest(r, s, error));
        EXPECT_FALSE(loadOfflineJob(s, job, error));
        EXPECT_TRUE(error.isNotEmpty()) << file.getFileName();
    }
}

TEST(OfflineJob, WithNoTempoGivenTheBeatsOfTheRangeDriveItsClock)
{
    Scratch scratch;
    constexpr double kSeconds = 24.0, kStart = 10.0, kDur = 12.0;
    struct Case
    {
        const char* name;
        double bpmFrom, bpmTo, given; // given: the request's tempo
        bool beat;
    };
    // kFindTempo asks for the beats to be found. A tempo of 0.0 asks for none, so even drums give
    // no beat clock.
    const Case cases[] = {
        { "steady", 128.0, 128.0, kFindTempo, true },
        { "speeding", 120.0, 128.0, kFindTempo, true },
        { "no beat", 0.0, 0.0, kFindTempo, false },
        { "no tempo asked", 128.0, 128.0, 0.0, false },
    };
    for (const auto& c : cases)
    {
        // The true beat times span the whole 24 s file, and the drums are placed on them. The
        // no-beat case uses low-passed noise instead.
        const auto truth = c.bpmFrom > 0.0 ? test::beatTimes(kSeconds, c.bpmFrom, c.bpmTo)
                                           : std::vector<double> {};
        const auto audio =
            c.bpmFrom > 0.0 ? test::drums(kRate, kSeconds, truth)
                            : test::lowPassed(test::noise(kRate, kSeconds, 0.5, 3), kRate, 2000.0);
        const auto file = scratch.dir.getChildFile(juce::String(c.name) + ".wav");
        ASSERT_TRUE(test::writeFloatWav(file, audio, kRate));
        OfflineRequest r;
        r.input = file.getFullPathName();
        r.start = kStart;
        r.dur = kDur;
        r.bpm = c.given;
        OfflineSettings s;
        juce::String error;
        ASSERT_TRUE(checkOfflineRequest(r, s, error));
        OfflineJob whole, part;
        ASSERT_TRUE(loadOfflineJob(s, whole, error)) << error;
        // At the default 30 fps, frames 90 to 120 are 3 s to 4 s into the range. The part is
        // loaded from the same settings, so both share one file and range.
        s.firstFrame = 90;
        s.endFrame = 120;
        ASSERT_TRUE(loadOfflineJob(s, part, error)) << error;
        ASSERT_EQ(whole.beats.found(), c.beat) << c.name;
        if (! c.beat)
            continue;
        for (const double b : truth)
        {
            // Beat times are measured from the range's start, so beats before 10 s or after 22 s
            // of the file are skipped.
            const double t = b - kStart;
            if (t < 0.0 || t > kDur)
                continue;
            // Each true beat falls on a whole beat of the clock, within 70 ms.
            const double p = whole.beats.position(t);
            // The tempo goes linearly across the file. For the speeding case at b = 16 s it is 120
            // + 8 × 16 / 24 ≈ 125.3 bpm.
            const double tempo = c.bpmFrom + (c.bpmTo - c.bpmFrom) * b / kSeconds;
            // The distance from the nearest whole beat becomes seconds through 60 / tempo. At 128
            // bpm a beat is about 0.469 s, so 70 ms is about 0.15 of a beat.
            EXPECT_LT(std::abs(p - std::round(p)) * 60.0 / tempo, 0.07) << c.name << " at " << b;
            // The clock's tempo must be within 3% of the true tempo at that beat.
            EXPECT_NEAR(whole.beats.bpm(t), tempo, 0.03 * tempo) << c.name << " at " << b;
            // A part of the film keeps the clock of the whole.
            EXPECT_EQ(part.beats.position(t), p) << c.name << " at " << b;
        }
    }
}
