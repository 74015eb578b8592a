// The bar's film lines: the rate a live film gets, judged over a few seconds, and what was saved.
#include "FilmPace.h"

#include <gtest/gtest.h>

TEST(FilmPace, SaysTheRateOnlyWhenTheFilmFallsBehind)
{
    struct Case
    {
        double framesPerSecond, seconds;
        const char* message;
    };
    const Case cases[] = {
        { 60.0, 1.0, "filming..." },                   // too soon to judge
        { 15.0, 1.5, "filming..." },                   // still too soon
        { 60.0, 5.0, "filming..." },                   // at its rate
        { 56.0, 5.0, "filming..." },                   // near enough
        { 15.0, 5.0, "filming at 15 of 60 frames/s" }, // a slideshow
    };
    for (const auto& c : cases)
    {
        FilmPace pace;
        // Ticks every 50 ms, as the editor's timer runs.
        for (double t = 0.0; t <= c.seconds + 1e-9; t += 0.05)
            pace.update(100.0 + t, static_cast<int64_t>(t * c.framesPerSecond));
        EXPECT_EQ(filmingMessage(pace.rate(), 60), c.message)
            << c.framesPerSecond << " " << c.seconds;
    }
}

TEST(FilmPace, JudgesTheLastSecondsAndForgetsTheLastFilm)
{
    FilmPace pace;
    // A slow start, then the film keeps up: the message follows the recent rate.
    int64_t frames = 0;
    for (double t = 0.0; t < 10.0; t += 0.05)
    {
        frames += t < 4.0 ? 1 : 3;
        pace.update(t, frames);
    }
    EXPECT_NEAR(pace.rate(), 60.0, 1.0);
    pace.restart();
    pace.update(20.0, 0);
    EXPECT_LT(pace.rate(), 0.0);
}

TEST(FilmPace, SavedNamesTheFramesAndSeconds)
{
    EXPECT_EQ(savedMessage("LIRN 2026-12-13 18.00.00.mp4", 812, 13.53),
              "saved LIRN 2026-12-13 18.00.00.mp4: 812 frames, 13.5 s");
}
