// The offline film's frame loop without a picture: the audio fed frame by frame and the clock.
#include "OfflineFilm.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lirn;

namespace
{
// A job of `seconds` of a 1 kHz tone at -6 dBFS, as if read from a file at `rate`.
void fillJob(OfflineJob& job, double rate, double seconds, int fps, int preroll, double dur)
{
    const auto n = static_cast<size_t>(seconds * rate);
    job.audioL.resize(n);
    for (size_t i = 0; i < n; ++i)
        job.audioL[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * i / rate));
    job.audioR = job.audioL;
    job.sampleRate = rate;
    job.fps = fps;
    job.preroll = preroll;
    job.totalFrames = static_cast<int>(std::llround(dur * fps));
    job.width = 64;
    job.height = 64;
}

// Every frame as the canvas runs it, with no picture and no recorder running.
void runFrames(OfflineFilm& film)
{
    while (film.beginFrame())
        film.push(lirn::FilmPlanes {}, 0.0);
}

// A job and what its film drives. The film reads the job only as frames run, so a test fills
// the job after the rig is made.
struct Rig
{
    OfflineJob job;
    AnalysisSession analysis;
    lirnfilm::VideoRec recorder;
    OfflineFilm film {
        job, analysis.analyzer, analysis.host, recorder, lirnfilm::FilmKind::mp4, {}
    };
};
} // namespace

TEST(OfflineFilm, EveryFrameFeedsItsOwnAudioWithoutDrift)
{
    struct Case
    {
        double rate;
        int fps;
        int preroll;
        double dur;
    };
    const Case cases[] = { { 48000.0, 30, 48000, 15.0 },
                           { 44100.0, 24, 0, 7.3 },
                           { 44100.0, 60, 44100, 2.0 },
                           { 96000.0, 29, 12345, 3.1 } };
    for (const auto& c : cases)
    {
        Rig rig;
        auto& [job, analysis, recorder, film] = rig;
        fillJob(job, c.rate, c.dur + 1.0, c.fps, c.preroll, c.dur);
        runFrames(film);
        const auto expected =
            c.preroll + std::llround(job.totalFrames * c.rate / static_cast<double>(c.fps));
        EXPECT_EQ(job.feedPos, expected) << c.rate << " " << c.fps;
        EXPECT_EQ(analysis.analyzer.samplesSeen.load(), expected);
        EXPECT_EQ(film.framesDone(), job.totalFrames);
        // The analysis runs at the file's rate, whatever it was prepared for before.
        EXPECT_EQ(analysis.analyzer.sampleRate.load(), c.rate);
        EXPECT_EQ(analysis.host.blockSize.load(), 512);
    }
}

// A part runs the frames before it for their state alone, on the same audio, and films its own.
TEST(OfflineFilm, APartLeadsInOnTheAudioOfTheFramesBeforeIt)
{
    Rig rig;
    auto& [job, analysis, recorder, film] = rig;
    fillJob(job, 44100.0, 5.0, 30, 44100, 4.0);
    job.firstFrame = 60;
    job.endFrame = 90;
    int leadIn = 0, filmed = 0;
    while (film.beginFrame())
    {
        if (film.leadIn())
            leadIn += 1;
        else
        {
            filmed += 1;
            film.push(lirn::FilmPlanes {}, 0.0);
        }
    }
    EXPECT_EQ(leadIn, 60);
    EXPECT_EQ(filmed, 30);
    EXPECT_EQ(job.feedPos, 44100 + std::llround(90 * 44100.0 / 30));
    EXPECT_EQ(film.framesDone(), 90);
}

TEST(OfflineFilm, ARangePastTheEndRendersEveryFrameWithSilenceAfterIt)
{
    Rig rig;
    auto& [job, analysis, recorder, film] = rig;
    // Two seconds of audio for a five-second film.
    fillJob(job, 48000.0, 2.0, 30, 0, 5.0);
    int frames = 0;
    float loudAt1s = -200.0f;
    while (film.beginFrame())
    {
        if (frames == 30)
            loudAt1s = analysis.analyzer.momentary.load();
        film.push(lirn::FilmPlanes {}, 0.0);
        ++frames;
    }
    EXPECT_EQ(frames, 150);
    EXPECT_GT(loudAt1s, -12.0f);
    EXPECT_LT(analysis.analyzer.momentary.load(), -100.0f);
}

TEST(OfflineFilm, TheBeatClockFollowsTheFrameTime)
{
    Rig rig;
    auto& [job, analysis, recorder, film] = rig;
    fillJob(job, 48000.0, 1.0, 30, 0, 1.0);
    job.bpm = 120.0;
    job.beat0 = 0.5;
    for (int frame = 0; film.beginFrame(); ++frame)
    {
        // Two beats a second from half a second in.
        ASSERT_NEAR(analysis.host.ppq.load(), (frame / 30.0 - 0.5) * 2.0, 1e-9);
        ASSERT_TRUE(analysis.host.bpmKnown.load() && analysis.host.playing.load());
        film.push(lirn::FilmPlanes {}, 0.0);
    }
}

TEST(OfflineFilm, ARecorderThatCannotStartEndsTheJobWithItsReason)
{
    Rig rig;
    auto& [job, analysis, recorder, film] = rig;
    fillJob(job, 48000.0, 1.0, 30, 0, 1.0);
    job.outPath = "/nonexistent-folder/film.mp4";
    ASSERT_TRUE(film.beginFrame());
    ASSERT_TRUE(film.takeStart().has_value());
    EXPECT_FALSE(film.open(64, 64));
    EXPECT_TRUE(job.done.load());
    EXPECT_TRUE(job.error.isNotEmpty());
    EXPECT_FALSE(film.beginFrame());
}

TEST(OfflineFilm, ACanvasThatCannotDrawEndsTheJobBeforeItsFilmOpens)
{
    Rig rig;
    auto& [job, analysis, recorder, film] = rig;
    fillJob(job, 48000.0, 1.0, 30, 0, 1.0);
    film.cannotDraw("OpenGL could not build a shader");
    EXPECT_TRUE(film.ended());
    EXPECT_TRUE(job.done.load());
    EXPECT_EQ(job.error, "the canvas cannot draw: OpenGL could not build a shader");
    EXPECT_FALSE(film.beginFrame());
}
