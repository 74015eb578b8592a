/*
 * Pins the pure mappings the meters share: the target and meter-name tables, the dB-to-pixel
 * scales for level, true peak and loudness history, the history span and point placement, reading
 * text, and the danger and target-difference colour rules. None of it needs GL. Each test is a
 * table of inputs with exact expected outputs, so a change to a scale shows up as a specific
 * failing row.
 */
#include "MeterBase.h"
#include "MeterRegistry.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace lirn;

namespace
{
// Exact component equality, so a colour rule must return exactly kDanger, kText or colourAt's
// result.
bool sameColour(RGB a, RGB b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The text is copied into a std::string before the stack buffer goes out of scope.
std::string format(float v, int decimals)
{
    char buf[64];
    return formatReading(buf, sizeof(buf), v, decimals);
}
} // namespace

TEST(MeterTables, TargetsAndNamesAreTheProductsVocabulary)
{
    const struct
    {
        const char* name;
        float lufs, ceiling;
    } expected[kNumTargets] = {
        { "Spotify", -14, -1 },      { "Apple Music", -16, -1 },    { "YouTube", -14, -1 },
        { "Amazon Music", -14, -2 }, { "Tidal", -14, -1 },          { "Deezer", -15, -1 },
        { "Club", -7, -0.3f },       { "Broadcast R128", -23, -1 }, { "No target", 0, 0 },
    };
    // Only the kNoTarget row reports no target; every other row must pass targetExists.
    for (int i = 0; i < kNumTargets; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(kTargets[i].name, expected[i].name);
        EXPECT_EQ(kTargets[i].lufs, expected[i].lufs);
        EXPECT_EQ(kTargets[i].ceiling, expected[i].ceiling);
        EXPECT_EQ(targetExists(kTargets[i]), i != kNoTarget);
    }
    // Indices outside the table clamp, as the meter data's copy does.
    EXPECT_EQ(&targetAt(-3), &kTargets[0]);
    EXPECT_EQ(&targetAt(12), &kTargets[kNoTarget]);

    const char* names[kNumMeters] = {
        "level",       "true peak",  "loudness",      "loudness history", "spectrum",
        "spectrogram", "goniometer", "correlation",   "stereo width",     "oscilloscope",
        "dynamics",    "status",     "tonal balance", "numbers"
    };
    // The trace gives content id 100 + i for each meter row.
    for (int i = 0; i < kNumMeters; ++i)
        EXPECT_STREQ(kMeterRows[i].name, names[i]) << "content id " << 100 + i;
}

TEST(MeterScales, LevelTruePeakAndHistoryMapTheirRangesAndClamp)
{
    // Level: top 100, bottom 730 (630 px for 63 dB, 10 px per dB).
    const struct
    {
        // +3 dBFS maps to the top and -60 to the bottom, so 0 → 100 + 3 × 10 = 130 and -18 → 310.
        // Values outside the range clamp, and -59.9 lands 1 px above the bottom.
        float db, y;
    } level[] = { { 3, 100 },   { 12, 100 },  { 0, 130 },    { -18, 310 },
                  { -60, 730 }, { -75, 730 }, { -120, 730 }, { -59.9f, 729 } };
    for (const auto& c : level)
        EXPECT_NEAR(levelBarY(c.db, 100, 730), c.y, 1e-3) << c.db << " dBFS";

    // True peak: sx 50, width 390 (10 px per dB).
    const struct
    {
        // -36 dBTP maps to sx and +3 to sx + 390, so 0 → 50 + 36 × 10 = 410 and -0.3 → 407. Values
        // outside the range clamp to the ends.
        float db, x;
    } truePeak[] = { { -36, 50 }, { -50, 50 }, { -120, 50 },   { 3, 440 },
                     { 9, 440 },  { 0, 410 },  { -0.3f, 407 }, { -1, 400 } };
    for (const auto& c : truePeak)
        EXPECT_NEAR(truePeakX(c.db, 50, 390), c.x, 1e-3) << c.db << " dBTP";

    // History: plot top 20, height 420 (10 px per LU).
    const struct
    {
        // 0 LU maps to the plot top and -42 to its bottom, so -14 → 20 + 14 × 10 = 160. Values
        // outside the range clamp.
        float lufs, y;
    } history[] = { { 0, 20 }, { 4, 20 }, { -42, 440 }, { -120, 440 }, { -14, 160 }, { -23, 250 } };
    for (const auto& c : history)
        EXPECT_NEAR(loudHistY(c.lufs, 20, 420), c.y, 1e-3) << c.lufs << " LUFS";
}

TEST(MeterScales, HistorySpanIsOneEventPerUiStepWithinTwelveSecondsAndFiveMinutes)
{
    const struct
    {
        // The count is pw / u rounded down, kept between 120 and 3000: 877 / 2.276 ≈ 385.3 gives
        // 385, while 102 and a negative width both rise to 120.
        float pw, u;
        int count;
    } cases[] = {
        { 102, 1, 120 }, // a 200 px tile at ui 1: the minimum
        { 119.9f, 1, 120 },    { 121.5f, 1, 121 }, { 877, 2.276f, 385 },
        { 3000, 1, 3000 },     { 9000, 1, 3000 }, // capped at five minutes
        { 1e30f, 0.7f, 3000 }, { -40, 1, 120 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(historySpan(c.pw, c.u), c.count) << c.pw << " / " << c.u;
}

TEST(MeterScales, HistoryPointsEndAtTheRightEdge)
{
    // count 5 slots over x 100..180: 20 px per event.
    EXPECT_FLOAT_EQ(histPointX(4, 5, 5, 100, 80), 180); // newest of a full span
    EXPECT_FLOAT_EQ(histPointX(0, 5, 5, 100, 80), 100); // oldest at the left edge
    EXPECT_FLOAT_EQ(histPointX(2, 3, 5, 100, 80), 180); // newest of a short history
    EXPECT_FLOAT_EQ(histPointX(0, 3, 5, 100, 80), 140); // which starts part-way
}

TEST(MeterReadings, AbsentValuesShowPlaceholdersAndOthersPrintAsLirnAnalyzeDoes)
{
    const struct
    {
        // Values of -99 and below, and NaN, are absent and print dashes with the requested number
        // of decimals. -98.96 is present and prints "-99.0".
        float v;
        int decimals;
        const char* text;
    } cases[] = {
        { -99.0f, 1, "--.-" },
        { -99.0f, 2, "--.--" },
        { -120.0f, 1, "--.-" },
        { -120.691f, 1, "--.-" },
        { std::numeric_limits<float>::quiet_NaN(), 1, "--.-" },
        { -98.96f, 1, "-99.0" },
        { -0.04f, 1, "-0.0" }, // rounds towards zero, keeps its sign
        { -0.04f, 2, "-0.04" },
        { 0.04f, 1, "0.0" },
        { -14.0f, 1, "-14.0" },
        { -23.06f, 1, "-23.1" },
        { 2.5f, 2, "2.50" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.v, c.decimals), c.text) << c.v;

    // lirn-analyze prints present readings with juce::String(v, 1): the same text.
    for (float v : { -0.04f, -0.05f, -0.25f, -13.95f, -14.05f, -23.45f, -98.94f, 0.96f, 6.05f })
        EXPECT_EQ(format(v, 1), juce::String(v, 1).toStdString()) << v;
}

TEST(MeterReadings, DangerColoursStartAboveTheirLimits)
{
    const struct
    {
        // truePeakColour is danger from -0.04 but not at -0.05, holdReadoutColour from -0.09 but
        // not at -0.1, and holdMarkColour only above 0.
        RGB (*rule)(float);
        float v;
        bool danger;
    } cases[] = {
        { truePeakColour, -0.04f, true },    { truePeakColour, -0.05f, false },
        { truePeakColour, -0.06f, false },   { truePeakColour, 1.5f, true },
        { holdReadoutColour, -0.09f, true }, { holdReadoutColour, -0.1f, false },
        { holdReadoutColour, -0.2f, false }, { holdMarkColour, 0.01f, true },
        { holdMarkColour, 0.0f, false },     { holdMarkColour, -120.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.v);
        EXPECT_TRUE(sameColour(c.rule(c.v), c.danger ? kDanger : kText));
    }
}

TEST(MeterReadings, TargetDifferenceIsOnTargetWithinOneLu)
{
    // Differences within ±1 LU take the palette's middle colour, anything louder is danger, and
    // anything quieter is plain text.
    const Palette& p = kPalettes[0];
    const RGB onTarget = colourAt(p, 0.5f);
    const struct
    {
        float d;
        RGB colour;
    } cases[] = {
        { 0.6f, onTarget }, { 1.0f, onTarget }, { -1.0f, onTarget }, { 0.0f, onTarget },
        { 2.0f, kDanger },  { 1.01f, kDanger }, { -2.5f, kText },    { -1.01f, kText },
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameColour(targetDiffColour(p, c.d), c.colour)) << c.d << " LU";
}
