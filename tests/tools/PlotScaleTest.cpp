// The report's mappings: loudness to height, the axis it picks, time ticks and their labels.
#include "PlotScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace lirn::analyze;

// y(lufs, top, height) maps 0 LU to 100 and -42 LU to 100 + 420 = 520. -21 is halfway, giving 310.
TEST(PlotScale, LoudnessMapsDownwardsAndClampsAbsentLevelsToTheBottom)
{
    const LoudnessAxis axis { -42.0f, 0.0f, 6.0f };
    struct Case
    {
        float lufs, y;
    };
    // Levels above the axis top are clamped to the top. Levels below the bottom, -infinity and NaN
    // all land on the bottom.
    const Case cases[] = {
        { 0.0f, 100.0f },
        { -21.0f, 310.0f },
        { -42.0f, 520.0f },
        { 3.0f, 100.0f },
        { -120.0f, 520.0f },
        { -std::numeric_limits<float>::infinity(), 520.0f },
        { std::numeric_limits<float>::quiet_NaN(), 520.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(axis.y(c.lufs, 100.0f, 420.0f), c.y) << c.lufs;
}

TEST(PlotScale, AxisReachesWellBelowTheQuietestLevelInWholeSteps)
{
    struct Case
    {
        float lowest, height, spacing;
        float bottom, step;
    };
    // The bottom is about 18 LU below the quietest level, rounded down to a multiple of 6: -23 -
    // 18 = -41 gives -42, and -14 - 18 = -32 gives -36. -36 is the shallowest bottom and -72 the
    // deepest.
    const Case cases[] = {
        { -14.0f, 600.0f, 30.0f, -36.0f, 6.0f },  // loud music: the shallowest axis
        { -23.0f, 600.0f, 30.0f, -42.0f, 6.0f },  // broadcast: 18 LU of room below
        { -40.0f, 600.0f, 30.0f, -60.0f, 6.0f },  // quiet classical
        { -65.0f, 600.0f, 30.0f, -72.0f, 6.0f },  // no deeper than -72
        { -120.0f, 600.0f, 30.0f, -36.0f, 6.0f }, // nothing measured
        { -23.0f, 200.0f, 30.0f, -42.0f, 12.0f }, // a small picture thins the grid
        { -40.0f, 100.0f, 30.0f, -60.0f, 24.0f },
    };
    for (const auto& c : cases)
    {
        const auto axis = loudnessAxisFor(c.lowest, c.height, c.spacing);
        EXPECT_EQ(axis.top, 0.0f);
        EXPECT_EQ(axis.bottom, c.bottom) << c.lowest;
        EXPECT_EQ(axis.step, c.step) << c.lowest << " in " << c.height;
    }
}

TEST(PlotScale, TimeTicksKeepTheirSpacingAndReadAsAClock)
{
    struct Case
    {
        double seconds;
        float width;
        double step;
    };
    // The smallest step whose ticks are at least 90 px apart. For 160 s over 1300 px, step 10
    // gives about 81 px and step 15 about 122 px, so the step is 15. At 650 px, step 15 falls to
    // about 61 px, so the step is 30.
    const Case cases[] = {
        { 1.5, 1300.0f, 0.2 },   { 13.0, 1300.0f, 1.0 },     { 160.0, 1300.0f, 15.0 },
        { 160.0, 650.0f, 30.0 }, { 3600.0, 1300.0f, 300.0 }, { 4 * 3600.0, 1300.0f, 1800.0 },
        { 0.0, 1300.0f, 0.1 },   { 1e7, 1300.0f, 43200.0 }, // no step is wide enough: the widest
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeStep(c.seconds, c.width, 90.0f), c.step) << c.seconds << " s";

    struct Label
    {
        double seconds, step;
        const char* text;
    };
    // Tenths are shown only when the step is under a second. 59.96 rounds to 1:00.0, 59.6 at a
    // one-second step rounds to 1:00, and a tiny negative time reads 0:00.
    const Label labels[] = {
        { 0.0, 10.0, "0:00" },      { 75.0, 15.0, "1:15" },  { 3600.0, 300.0, "1:00:00" },
        { 3725.0, 5.0, "1:02:05" }, { 0.5, 0.1, "0:00.5" },  { 59.96, 0.1, "1:00.0" },
        { 59.6, 1.0, "1:00" },      { -0.001, 1.0, "0:00" },
    };
    for (const auto& l : labels)
        EXPECT_EQ(clockText(l.seconds, l.step), l.text) << l.seconds;
}
