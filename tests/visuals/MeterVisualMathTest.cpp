/*
 * Checks the pure functions behind the meter visuals against hand-worked numbers. Most tests build
 * a table of inputs and expected outputs and loop over it, so a new case is one more row. The
 * headroom test fills a MeterData by hand and pairs it with a TargetRow from targetRow, so the
 * case's preset index decides the target and the ceiling. The scale tests pass the plot's top and
 * bottom as plain numbers and expect positions clamped to that range.
 */
#include "MeterVisualMath.h"
#include "Features.h"
#include "MeterData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace lirn;

// Indices 8 and 12 have no preset and fall back to -14 LUFS and -1 dBTP under the name NO TARGET,
// while -3 reads as Spotify; the cases pin these edges as well as the named presets.
TEST(MeterVisualMath, TargetRowsUseMinus14AndMinus1WithoutATarget)
{
    const struct
    {
        int index;
        const char* name;
        float lufs, ceiling;
    } cases[] = { { 0, "Spotify", -14, -1 },        { 1, "Apple Music", -16, -1 },
                  { 3, "Amazon Music", -14, -2 },   { 6, "Club", -7, -0.3f },
                  { 7, "Broadcast R128", -23, -1 }, { 8, "NO TARGET", -14, -1 },
                  { 12, "NO TARGET", -14, -1 },     { -3, "Spotify", -14, -1 } };
    for (const auto& c : cases)
    {
        const TargetRow r = targetRow(c.index);
        EXPECT_STREQ(r.name, c.name) << c.index;
        EXPECT_FLOAT_EQ(r.lufs, c.lufs) << c.index;
        EXPECT_FLOAT_EQ(r.ceiling, c.ceiling) << c.index;
    }
}

// A reading at or below -99 prints the placeholder instead of the number, while -98.9 still
// prints; the format may carry text around the number, as in the INTEGRATED row.
TEST(MeterVisualMath, FiguresPrintTheReadingOrThePlaceholder)
{
    const struct
    {
        const char* fmt;
        float v;
        const char* expected;
    } cases[] = {
        { "%.1f", -13.96f, "-14.0" },  { "%+.2f", -0.964f, "-0.96" },
        { "%+.2f", -30.0f, "-30.00" }, // no clamping of what is printed
        { "%.1f", -98.9f, "-98.9" },   { "%.1f", -99.0f, "--.-" },
        { "%.1f", -120.0f, "--.-" },   { "INTEGRATED %.1f", -23.04f, "INTEGRATED -23.0" }
    };
    for (const auto& c : cases)
    {
        char buf[64];
        formatFigure(buf, sizeof(buf), c.fmt, c.v, "--.-");
        EXPECT_STREQ(buf, c.expected) << c.fmt << " " << c.v;
    }
}

// The loudness column spans 24 LU, from target - 18 to target + 6, so with a -14 target a reading
// of -12 fills (-12 + 32) / 24 = 20/24 and the marker sits at 18/24 = 0.75; its figure is loudness
// minus target, +2. The peak column spans 26 dB, from -24 to +2 dBTP, and takes the louder hold;
// its figure is ceiling minus peak, -1 - (-3.2) = 2.2. Integrated is used when present, and short
// term when integrated reads -120.
TEST(MeterVisualMath, HeadroomMeasuresLoudnessToTargetAndPeakToCeiling)
{
    const struct
    {
        const char* name;
        int target;
        float shortTerm, integrated, holdL, holdR;
        HeadroomColumn toTarget, toCeiling;
    } cases[] = {
        // Silence: fallbacks at the bottom, no figures.
        { "silence",
          0,
          -120,
          -120,
          -120,
          -120,
          { 0, 0.75f, false, false, -18 },
          { 0, 23.0f / 26, false, false, 23 } },
        { "integrated before short term",
          0,
          -20,
          -12,
          -6,
          -3.2f,
          { 20.0f / 24, 0.75f, true, true, 2 },
          { 20.8f / 26, 23.0f / 26, false, true, 2.2f } },
        { "short term while integrated is absent",
          0,
          -20,
          -120,
          -0.5f,
          -8,
          { 12.0f / 24, 0.75f, false, true, -6 },
          { 23.5f / 26, 23.0f / 26, true, true, -0.5f } },
        { "club ceiling",
          6,
          -8,
          -7.5f,
          -1,
          -1,
          { 17.5f / 24, 0.75f, false, true, -0.5f },
          { 23.0f / 26, 23.7f / 26, false, true, 0.7f } },
        { "no target",
          8,
          -30,
          -40,
          -30,
          -30,
          { 0, 0.75f, false, true, -26 },
          { 0, 23.0f / 26, false, true, 29 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeterData md;
        md.shortTerm = c.shortTerm;
        md.integrated = c.integrated;
        md.truePeakHoldL = c.holdL;
        md.truePeakHoldR = c.holdR;
        const Headroom h = headroomColumns(md, targetRow(c.target));
        const std::pair<HeadroomColumn, HeadroomColumn> pairs[] = { { h.toTarget, c.toTarget },
                                                                    { h.toCeiling, c.toCeiling } };
        for (const auto& [got, want] : pairs)
        {
            EXPECT_NEAR(got.fill, want.fill, 1e-5);
            EXPECT_NEAR(got.marker, want.marker, 1e-5);
            EXPECT_EQ(got.over, want.over);
            EXPECT_EQ(got.measured, want.measured);
            // The figure is checked only when measured: the silence rows hold the bottom-of-scale
            // values, -32 + 14 = -18 and -1 + 24 = 23.
            if (want.measured)
            {
                EXPECT_NEAR(got.figure, want.figure, 1e-4);
            }
        }
    }
}

// An over between 0 and -0.05 keeps two decimals and never shows less than a hundredth, so a small
// overshoot cannot print as -0.0; from -0.06, one decimal. A reading that is not over prints with
// a plus sign even when slightly negative.
TEST(MeterVisualMath, HeadroomFiguresReadAnOverAsOverAndZeroAsPlusZero)
{
    const struct
    {
        float figure;
        bool over;
        const char* unit;
        const char* expected;
    } cases[] = {
        { -0.03f, true, "dB", "-0.03 dB" },  // 0.03 dB past the ceiling, not "-0.0"
        { -0.004f, true, "dB", "-0.01 dB" }, // never less than a hundredth
        { -0.049f, true, "dB", "-0.05 dB" }, { -0.06f, true, "dB", "-0.1 dB" },
        { -0.9f, true, "dB", "-0.9 dB" },    { 0.02f, false, "dB", "+0.0 dB" },
        { -0.02f, false, "LU", "+0.0 LU" }, // on the target, a hair below
        { 2.2f, false, "dB", "+2.2 dB" },    { 1.3f, true, "LU", "+1.3 LU" },
        { -18.0f, false, "LU", "-18.0 LU" },
    };
    for (const auto& c : cases)
    {
        HeadroomColumn column {};
        column.figure = c.figure;
        column.over = c.over;
        column.measured = true;
        char buf[64];
        formatHeadroom(buf, sizeof(buf), column, c.unit);
        EXPECT_STREQ(buf, c.expected) << c.figure << (c.over ? " over" : "");
    }
}

// The radius is base × 2^(L/10), so -10 LU halves 120 to 60. An empty MeterData places both
// readings 20 LU under the target (-34 for -14), while real readings pass through unchanged.
TEST(MeterVisualMath, TargetRingsAreTenLuPerDoubling)
{
    EXPECT_FLOAT_EQ(targetRadius(0, 120), 120);
    EXPECT_FLOAT_EQ(targetRadius(-10, 120), 60);
    EXPECT_FLOAT_EQ(targetRadius(10, 120), 240);
    EXPECT_FLOAT_EQ(targetRadius(-20, 120), 30); // silence settles at a quarter

    MeterData md;
    const LoudnessPicture silent = targetPicture(md, -14);
    EXPECT_FLOAT_EQ(silent.shortTerm, -34);
    EXPECT_FLOAT_EQ(silent.integrated, -34);
    md.shortTerm = -15.5f;
    md.integrated = -16.0f;
    const LoudnessPicture loud = targetPicture(md, -14);
    EXPECT_FLOAT_EQ(loud.shortTerm, -15.5f);
    EXPECT_FLOAT_EQ(loud.integrated, -16.0f);
}

// Trail maps -18..+2 dBTP and river target - 18..target + 8, each clamped to the plot; 0 dBTP
// lands 18/20 = 0.9 of the way up. Horizon puts level at the middle and +44 at the top.
TEST(MeterVisualMath, ScalesMapTheirRangesOntoThePlot)
{
    const float top = 100, bottom = 500;
    const struct
    {
        const char* name;
        float got, expected;
    } cases[] = {
        { "trail -18 dBTP at the bottom", trailY(-18, top, bottom), bottom },
        { "trail +2 dBTP at the top", trailY(2, top, bottom), top },
        { "trail 0 dBTP", trailY(0, top, bottom), bottom - 0.9f * 400 },
        { "trail below the scale clamps", trailY(-120, top, bottom), bottom },
        { "river T - 18 at the bottom", riverY(-32, -14, top, bottom), bottom },
        { "river T + 8 at the top", riverY(-6, -14, top, bottom), top },
        { "river target", riverY(-23, -23, top, bottom), bottom - 18.0f / 26 * 400 },
        { "river silence", riverY(-120, -14, top, bottom), bottom },
        { "horizon level is the middle", horizonY(0, bottom, 400), bottom - 200 },
        { "horizon +44 at the top", horizonY(44, bottom, 400), bottom - 400 },
        { "horizon far below clamps", horizonY(-80, bottom, 400), bottom },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.got, c.expected, 1e-3) << c.name;
}

// The spline hits the seven band values exactly at s = k/6, and a constant input stays constant
// between them.
TEST(MeterVisualMath, HorizonSplinePassesThroughTheBandValues)
{
    const float v[kHorizonBands] = { 4, 8, 5, 3, -4, -7, -10 };
    for (int k = 0; k < kHorizonBands; ++k)
        EXPECT_NEAR(horizonSpline(v, static_cast<float>(k) / 6.0f), v[k], 1e-4) << k;
    const float flat[kHorizonBands] = { 2, 2, 2, 2, 2, 2, 2 };
    for (float s : { 0.1f, 0.37f, 0.93f })
        EXPECT_NEAR(horizonSpline(flat, s), 2.0f, 1e-5) << s;
}

TEST(MeterVisualMath, HorizonBandsArePerOctaveAgainstTheMiddle)
{
    std::vector<float> mags(Features::kBins, 0.0f);
    float db[kHorizonBands], rel[kHorizonBands];

    // Silence: every band equal, so every relative level is 0 and the curve is flat.
    horizonBandLevels(mags.data(), Features::kBins - 1, 48000, db);
    horizonRelative(db, rel);
    for (int k = 0; k < kHorizonBands; ++k)
        EXPECT_FLOAT_EQ(rel[k], 0.0f) << k;

    // Unit bins at 48 kHz: SUB sums bins 3..9 over log2(3) octaves; AIR bins 1706..3412 undivided.
    std::fill(mags.begin(), mags.end(), 1.0f);
    horizonBandLevels(mags.data(), Features::kBins - 1, 48000, db);
    EXPECT_NEAR(db[0], 10 * std::log10(7 / std::log2(3.0)), 1e-3);
    EXPECT_NEAR(db[6], 10 * std::log10(1707.0), 1e-3);

    // One loud band against the mean of LOW..HIGH; far below is floored at -40.
    const float bands[kHorizonBands] = { -100, 10, 0, 0, 0, -10, 0 };
    // The mean of indices 1 to 5 is (10 + 0 + 0 + 0 - 10) / 5 = 0, so those bands pass unchanged
    // and only the -100 drops to the -40 floor.
    horizonRelative(bands, rel);
    const float expected[kHorizonBands] = { -40, 10, 0, 0, 0, -10, 0 };
    for (int k = 0; k < kHorizonBands; ++k)
        EXPECT_FLOAT_EQ(rel[k], expected[k]) << k;

    // A rate of 0 leaves every band empty instead of dividing by zero.
    horizonBandLevels(mags.data(), Features::kBins - 1, 0, db);
    for (int k = 0; k < kHorizonBands; ++k)
        EXPECT_TRUE(std::isfinite(db[k])) << k;
}

// Full correlation gives an upright, narrow shape (sy 1, sx 0.55); at 0.9 both move a tenth of the
// way, to 0.955 and 0.595. Negative correlation keeps sy at 0.55 and sets anti to its magnitude.
// The level-0.4 rows reach sx 1.1, where the level-0 row at -0.2 stops at 1.0.
TEST(MeterVisualMath, BreathShapeFollowsCorrelation)
{
    const struct
    {
        float corr, level, sy, anti, sx;
        const char* caption;
    } cases[] = {
        { 1.0f, 0.0f, 1.0f, 0.0f, 0.55f, "NEARLY MONO" },
        { 0.9f, 0.0f, 0.955f, 0.0f, 0.595f, "CORRELATION" },
        { 0.0f, 0.4f, 0.55f, 0.0f, 1.1f, "CORRELATION" },
        { -0.2f, 0.0f, 0.55f, 0.2f, 1.0f, "CORRELATION" },
        { -1.0f, 0.4f, 0.55f, 1.0f, 1.1f, "PHASE TROUBLE" }, // widest, flattest
    };
    for (const auto& c : cases)
    {
        const BreathShape s = breathShape(c.corr, c.level, 400);
        EXPECT_NEAR(s.sy, c.sy, 1e-5) << c.corr;
        EXPECT_NEAR(s.anti, c.anti, 1e-5) << c.corr;
        EXPECT_NEAR(s.sx, c.sx, 1e-5) << c.corr;
        EXPECT_NEAR(s.radius, (0.85f + 0.15f * c.level) * 0.36f * 400, 1e-3) << c.corr;
        // Only the two ends get their own caption; 0.9, 0 and -0.2 all read CORRELATION.
        EXPECT_STREQ(breathCaption(c.corr), c.caption) << c.corr;
    }
}
