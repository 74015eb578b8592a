// A film of the song by a renderer process: its progress lines, its outcome, and a cancel that
// ends it. A script stands in for lirn-render.
#include "SongFilm.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

namespace
{
struct Script
{
    juce::TemporaryFile file;
    explicit Script(const juce::String& body)
    {
        file.getFile().replaceWithText("#!/bin/sh\n" + body + "\n", false, false, "\n");
        file.getFile().setExecutePermission(true);
    }
};

SongFilm::State waitForEnd(const SongFilm& film)
{
    lirn::test::waitFor([&] { return film.state() != SongFilm::State::running; });
    return film.state();
}
} // namespace

TEST(SongFilm, FollowsTheRendererToItsOutcome)
{
    struct Case
    {
        const char* body;
        SongFilm::State outcome;
        int filmed, total;
        const char* message;
    };
    const Case cases[] = {
        { "echo 'frames 90'; echo 'renderer x'; echo 'filmed 40'; echo 'filmed 88'; "
          "echo 'LIRN offline: wrote F.mp4' >&2",
          SongFilm::State::saved, 88, 90, "wrote F.mp4" },
        { "echo 'frames 90'; echo 'LIRN offline: song.wav: not an audio file' >&2; exit 2",
          SongFilm::State::failed, 0, 90, "song.wav: not an audio file" },
        // Killed by a signal it did not ask for: failed, not cancelled.
        { "kill -KILL $$", SongFilm::State::failed, 0, 0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.body);
        Script script(c.body);
        SongFilm film;
        juce::String why;
        ASSERT_TRUE(film.start(script.file.getFile(), { "--input", "a b.wav" }, why)) << why;
        EXPECT_EQ(waitForEnd(film), c.outcome);
        EXPECT_EQ(film.filmed(), c.filmed);
        EXPECT_EQ(film.total(), c.total);
        EXPECT_EQ(film.message(), c.message);
        film.clear();
        EXPECT_EQ(film.state(), SongFilm::State::idle);
    }
}

TEST(SongFilm, ACancelEndsTheRendererAndAMissingOneIsSaid)
{
    juce::TemporaryFile ended;
    // The renderer removes what it started on SIGTERM, as lirn-render does; here it leaves a note.
    Script script("trap 'echo gone > " + ended.getFile().getFullPathName().quoted('\'') +
                  "; exit 143' TERM; echo 'frames 10'; while :; do sleep 0.05; done");
    SongFilm film;
    juce::String why;
    ASSERT_TRUE(film.start(script.file.getFile(), {}, why)) << why;
    ASSERT_TRUE(lirn::test::waitFor([&] { return film.total() == 10; }));
    EXPECT_FALSE(film.start(script.file.getFile(), {}, why));
    EXPECT_EQ(why, "a film of the song is under way");
    film.cancel();
    EXPECT_EQ(waitForEnd(film), SongFilm::State::cancelled);
    EXPECT_EQ(ended.getFile().loadFileAsString().trim(), "gone");

    film.clear();
    EXPECT_FALSE(film.start(juce::File("/nonexistent/lirn-render"), {}, why));
    EXPECT_EQ(why, "lirn-render is not installed beside LIRN");
}
