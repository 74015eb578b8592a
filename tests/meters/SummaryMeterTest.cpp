/*
 * Covers the summary meters: crest factor, tonal-balance bands and guides, the numbers grid and
 * text, status rows, the dynamics layout, and the formatters for differences, mono sum and counts.
 * One test plays the same audio through ProgrammeMeter and lirntest::LiveMeters and requires the
 * shown figures to match the file analysis digit for digit. Pure-mapping tests need no GL, while
 * drawing tests assert a GL session.
 */
#include "FileAnalysis.h"
#include "LiveMeters.h"
#include "MeterDraw.h"
#include "SummaryMeters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace lirn;

TEST(SummaryMappings, CrestCountsOnlyLiveChannels)
{
    const struct
    {
        // A value of -120 marks a silent channel. The crest is the louder live hold minus the mean
        // of the live RMS values: -3 - (-15 - 17) / 2 = 13. With one live channel it is that
        // channel's own figure: -3 - (-6) = 3.
        float holdL, holdR, rmsL, rmsR, crest;
    } cases[] = {
        { -3, -6, -15, -17, 13 },         // both live: the louder hold over the mean RMS
        { -3, -120, -6, -120, 3 },        // left only: its own crest, not 60
        { -120, -4, -120, -10, 6 },       // right only
        { -120, -120, -120, -120, -120 }, // silence: absent
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(crestFactor(c.holdL, c.holdR, c.rmsL, c.rmsR), c.crest)
            << c.holdL << " / " << c.holdR;
}

TEST(SummaryMappings, BalanceBandsMeasurePowerPerOctaveAgainstTheGuides)
{
    EXPECT_STREQ(kGenreNames[0], "ELECTRONIC");
    EXPECT_STREQ(kBalanceBandNames[6], "AIR");
    // Row 3 of kBalanceGuides is checked against these values, one per band.
    const float rock[kBalanceBands] = { -2, 6, 6, 5, -1, -5, -9 };
    for (int i = 0; i < kBalanceBands; ++i)
        EXPECT_EQ(kBalanceGuides[3][i], rock[i]) << kBalanceBandNames[i];
    EXPECT_EQ(kBalanceGuides[1][0], 7) << "hip hop's sub";
    // A value of 2 is within a guide of 6 and 1.9 is not, so the guide's lower edge lies between
    // them.
    EXPECT_TRUE(withinGuide(2, 6));
    EXPECT_FALSE(withinGuide(1.9f, 6));

    // Pink: equal power per octave, so every band sits near 0 relative.
    std::vector<float> mags(Features::kBins, 0.0f);
    // A magnitude of 1 / √b gives a power of 1 / b per bin, which is equal power per octave.
    for (int b = 1; b < Features::kBins; ++b)
        mags[static_cast<size_t>(b)] = 1.0f / std::sqrt(static_cast<float>(b));
    float db[kBalanceBands], rel[kBalanceBands];
    for (int i = 0; i < kBalanceBands; ++i)
        db[i] = balanceBandDb(mags.data(), 48000, i);
    ASSERT_TRUE(relativeBalance(db, rel));
    for (int i = 0; i < kBalanceBands; ++i)
        EXPECT_NEAR(rel[i], 0, 1.0) << kBalanceBandNames[i];

    // One bin at 1 kHz lands in MID alone, divided by MID's width in octaves.
    std::fill(mags.begin(), mags.end(), 0.0f);
    // MID is taken as 400 to 1500 Hz, so unit power spread over log2(1500 / 400) octaves gives -10
    // log10 of that width. Band 4 receives nothing and reads the -200 floor.
    mags[171] = 1; // 1002 Hz at 48 kHz
    EXPECT_NEAR(balanceBandDb(mags.data(), 48000, 3), -10 * std::log10(std::log2(1500.0 / 400)),
                1e-4);
    EXPECT_FLOAT_EQ(balanceBandDb(mags.data(), 48000, 4), -200);
    // A tone still has a balance: its band stands high, the empty ones at the floor.
    for (int i = 0; i < kBalanceBands; ++i)
        db[i] = balanceBandDb(mags.data(), 48000, i);
    // The tone's band reads 19.2 (0.8 × 24) and an empty band reads -40.
    ASSERT_TRUE(relativeBalance(db, rel)) << "a tone";
    EXPECT_NEAR(rel[3], 0.8f * 24, 1e-3) << "MID";
    EXPECT_EQ(rel[1], -40) << "LOW";

    // With all-zero magnitudes every band is at the floor, so relativeBalance returns false.
    std::fill(mags.begin(), mags.end(), 0.0f);
    for (int i = 0; i < kBalanceBands; ++i)
        db[i] = balanceBandDb(mags.data(), 48000, i);
    EXPECT_FALSE(relativeBalance(db, rel)) << "silence has no balance";
}

namespace
{
/** Hue in degrees of 0..1 channels. */
float hueOf(float r, float g, float b)
{
    // HSV hue: c is the chroma, and a grey (c ≤ 0) reports hue 0.
    const float hi = std::max({ r, g, b }), lo = std::min({ r, g, b }), c = hi - lo;
    if (c <= 0)
        return 0;
    // Adding 6 before fmod wraps negative values in the red sector into 0..6.
    const float h =
        hi == r ? std::fmod((g - b) / c + 6, 6.0f) : (hi == g ? (b - r) / c + 2 : (r - g) / c + 4);
    return 60 * h;
}
} // namespace

TEST(TonalBalanceMeter, BarsKeepThePalettesHueUnderTheGlowInPalePalettes)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    // 3 dB an octave darker than pink: most bands sit within the electronic guide, the
    // brightest way a bar is drawn.
    auto features = std::make_unique<Features>();
    for (int b = 1; b < Features::kBins; ++b)
        features->mags[b] = 1.0f / static_cast<float>(b);
    MeterData md;
    const float w = lirntest::kGlWidth, h = lirntest::kGlHeight, u = tileUi(w, h), m = 16 * u;
    // Repeats M_Balance's plot: kBalanceBands columns of width cw, and yOf maps -18..+18 onto
    // pb..pb - ph, clamped.
    const float px = m + 20 * u, cw = (w - 2 * m - 40 * u) / kBalanceBands;
    const float ph = h - 2 * m - 40 * u, pb = m + 24 * u + ph;
    auto yOf = [&](float v) { return pb - std::clamp((v + 18) / 36, 0.0f, 1.0f) * ph; };

    for (int index : { 0, 2, 7 }) // candy, glacier, paper
    {
        const Palette& p = paletteAt(index);
        SCOPED_TRACE(p.name);
        M_Balance meter;
        const auto drawn = lirntest::drawMeter(meter, md, 0, 0, w, h, features.get(), p, 1.05f);
        ASSERT_EQ(drawn.glError, 0u);
        const RGB c = colourAt(p, 0.6f);
        int within = 0;
        for (int i = 0; i < kBalanceBands; ++i)
        {
            const float v = meter.displayLevel[i];
            // Bars within 12 px of the zero line are too short to sample.
            if (std::fabs(yOf(v) - yOf(0)) < 12)
                continue;
            within += withinGuide(v, kBalanceGuides[0][i]) ? 1 : 0;
            // Samples the centre of the bar's column, halfway between the zero line and the bar's
            // end.
            const auto bar = lirntest::pixelAt(drawn.frame, static_cast<int>(px + (i + 0.5f) * cw),
                                               static_cast<int>(0.5f * (yOf(v) + yOf(0))));
            EXPECT_LT(std::min({ bar.r, bar.g, bar.b }), 220)
                << kBalanceBandNames[i] << " glows white: " << bar.r << ", " << bar.g << ", "
                << bar.b;
            // Hue is compared only when the palette colour's channels span more than 0.1, since a
            // near-grey colour has no stable hue.
            if (std::max({ c.r, c.g, c.b }) - std::min({ c.r, c.g, c.b }) > 0.1f)
            {
                EXPECT_NEAR(hueOf(bar.r / 255.0f, bar.g / 255.0f, bar.b / 255.0f),
                            hueOf(c.r, c.g, c.b), 30)
                    << kBalanceBandNames[i];
            }
        }
        // The bars found within the electronic guide are counted; at least four must be.
        EXPECT_GE(within, 4) << "bars within the guide, drawn brightest";
    }
}

TEST(SummaryMappings, NumbersGridFollowsTheTileShape)
{
    const struct
    {
        float w, h;
        int columns, rows;
    } tiles[] = { { 400, 400, 2, 3 }, { 800, 400, 3, 2 }, { 640, 400, 2, 3 },
                  { 200, 800, 1, 6 }, { 241, 400, 2, 3 }, { 240, 400, 1, 6 } };
    for (const auto& t : tiles)
    {
        // At a height of 400, a width of 240 gives one column of six rows and 241 gives two
        // columns of three.
        const NumbersGrid g = numbersGrid(t.w, t.h);
        EXPECT_EQ(g.columns, t.columns) << t.w << " x " << t.h;
        EXPECT_EQ(g.rows, t.rows) << t.w << " x " << t.h;
    }
}

TEST(SummaryMeters, FiguresAgreeWithLirnAnalyzeOnTheSameAudio)
{
    // Loud then quiet band-limited noise, whole seconds, so the live range is fresh at the end.
    auto signal = test::lowPassed(test::noise(48000, 4, 0.5, 11), 48000, 3000);
    test::append(signal, test::lowPassed(test::noise(48000, 4, 0.08, 12), 48000, 3000));

    // The file analysis and the live meters see the same signal; live.play feeds it through the
    // live path.
    ProgrammeMeter file(48000, 2);
    file.add(signal.L.data(), signal.R.data(), static_cast<int>(signal.size()));
    const FileAnalysis a = file.finish();
    lirntest::LiveMeters live;
    live.play(signal);

    NumbersText shown;
    numbersText(live.data, shown);
    auto fmt = [](const char* f, float v)
    {
        char buf[32];
        std::snprintf(buf, sizeof(buf), f, static_cast<double>(v));
        return std::string(buf);
    };
    // Shown values are compared with printf output at the same decimals: slot 1 is integrated, 2
    // true peak, 3 PLR, 5 LRA and 4 correlation.
    EXPECT_EQ(shown.value[1], fmt("%.1f", a.integratedLufs)) << "integrated";
    EXPECT_EQ(shown.value[2], fmt("%.2f", a.truePeakMaxDbtp)) << "true peak";
    EXPECT_EQ(shown.value[3], fmt("%.1f", a.plrDb)) << "PLR";
    EXPECT_EQ(shown.value[5], fmt("%.1f", a.lraLu)) << "LRA";
    EXPECT_EQ(fmt("%.1f", live.data.shortTermMax), fmt("%.1f", a.shortTermMaxLufs));
    EXPECT_EQ(fmt("%.1f", live.data.momentaryMax), fmt("%.1f", a.momentaryMaxLufs));
    EXPECT_EQ(fmt("%.2f", live.data.samplePeakMax), fmt("%.2f", a.samplePeakMaxDbfs));
    EXPECT_EQ(live.data.clipsL + live.data.clipsR, a.clips);

    // After a reset every slot shows its placeholder, and the correlation slot uses two decimals.
    MeterData silent;
    silent.reset();
    numbersText(silent, shown);
    for (int i : { 0, 1, 3, 5 })
        EXPECT_STREQ(shown.value[i], "--.-") << i;
    EXPECT_STREQ(shown.value[2], "--.--");
    EXPECT_STREQ(shown.value[4], "--.--") << "no correlation without signal";
    // The correlation slot shows a value only once both channels have an RMS and a correlation.
    silent.rmsL = -20; // one channel alone still has no correlation
    numbersText(silent, shown);
    EXPECT_STREQ(shown.value[4], "--.--");
    silent.rmsR = -20;
    silent.correlation = -0.5f;
    numbersText(silent, shown);
    EXPECT_STREQ(shown.value[4], "-0.50");
}

TEST(DynamicsMeter, FiguresChangingWidthNeverMoveTheRowOrThePlot)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    // One- and two-digit crest factors (peak -3 dBFS over an RMS of -12.8 or -15.6) and PSRs.
    auto drawn = [](float rms, float psr, float w)
    {
        MeterData md;
        md.shortTerm = md.integrated = -14;
        md.psr = md.plr = psr;
        md.holdL = md.holdR = -3;
        md.rmsL = md.rmsR = rms;
        M_Dynamics meter;
        return lirntest::drawMeter(meter, md, 0, 0, w, 300).frame;
    };
    // Holds of -3 over RMS values of -12.8 and -15.6 give crests of 9.8 and 12.6, matching the two
    // PSRs, so only the digit count changes. The lower half of each tile (rows 150 to 299) must be
    // identical pixel for pixel.
    for (float w = 150; w <= 420; w += 10)
    {
        const auto narrow = drawn(-12.8f, 9.8f, w), wide = drawn(-15.6f, 12.6f, w);
        int moved = 0;
        for (int y = 150; y < 300; ++y)
            for (int x = 0; x < static_cast<int>(w); ++x)
                moved += lirntest::brightness(lirntest::pixelAt(narrow, x, y)) !=
                         lirntest::brightness(lirntest::pixelAt(wide, x, y));
        EXPECT_EQ(moved, 0) << "the plot's grid moved in a tile " << w << " wide";
    }
}

TEST(StatusMeter, RowsStopAtTheFirstThatDoesNotFitAndHostShowsOnlyWithATempo)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    Features features;
    MeterData md;
    md.reset();
    // Whether row i shows a value at the right edge of a w x h tile.
    auto rowsShown = [&](float w, float h)
    {
        // Row i's value region starts 24 units below the margin and steps 17 units per row; it is
        // the 30 units at the right edge, 11 units tall. The result is one more than the index of
        // the last bright row.
        M_Status meter;
        const auto d = lirntest::drawMeter(meter, md, 0, 0, w, h, &features);
        const float u = tileUi(w, h), m = 16 * u;
        int rows = 0;
        for (int i = 0; i < 14; ++i)
        {
            const float top = m + 24 * u + i * 17 * u;
            if (lirntest::anyIn(d.frame, w - m - 30 * u, top, w - m, top + 11 * u,
                                [](lirntest::Px p) { return lirntest::brightness(p) > 300; }))
                rows = i + 1;
        }
        return rows;
    };
    // HOST appears only when the host tempo is known or found, or a tempo was found live, and it
    // pushes the rows below it down one.
    EXPECT_EQ(rowsShown(400, 400), 10) << "every row but HOST";
    EXPECT_EQ(rowsShown(400, 120), 6) << "a short tile shows the first rows";
    md.hostBpmKnown = true;
    EXPECT_EQ(rowsShown(400, 400), 11) << "HOST, and SINCE RESET one row down";
    md.hostBpmFound = true;
    EXPECT_EQ(rowsShown(400, 400), 11) << "a found tempo in HOST's place";
    md.hostBpmKnown = md.hostBpmFound = false;
    features.bpmFound = true;
    EXPECT_EQ(rowsShown(400, 400), 11) << "a tempo found live";
}

TEST(StatusReadings, MinCorrelationAndDcOffsetReadTheSignalNotItsSilenceOrBass)
{
    const auto silence = test::sineSegments(48000, 1000, { { -200, 1.0 } });
    const auto sine = test::sineSegments(48000, 1000, { { -12, 3.0 } });
    const auto leftOnly = lirntest::stereoOf(sine.L, 1, 0);
    auto bassNoise = test::lowPassed(test::noise(48000, 12, 0.5, 5), 48000, 150);
    auto offset = bassNoise;
    // Adds a DC offset of 0.02 to both channels, so the measured DC must fall between 0.016 and
    // 0.024.
    for (auto* side : { &offset.L, &offset.R })
        for (float& v : *side)
            v += 0.02f;
    // Where nothing was there to correlate the minimum reads "--.--" (minCorrelation unused).
    const struct
    {
        const char* name;
        std::vector<const test::Stereo*> parts;
        bool measured;
        float minCorrelation, dcLow, dcHigh;
    } cases[] = {
        { "silence", { &silence }, false, 0, -0.001f, 0.001f },
        { "a left-only sine", { &silence, &leftOnly }, false, 0, -0.001f, 0.001f },
        { "mono sine after silence", { &silence, &sine }, true, 0.99f, -0.001f, 0.001f },
        { "a pause between sines", { &sine, &silence, &sine }, true, 0.99f, -0.001f, 0.001f },
        { "bass-heavy noise", { &bassNoise }, true, -1.0f, -0.004f, 0.004f },
        { "the same noise with a 2 % offset", { &offset }, true, -1.0f, 0.016f, 0.024f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        lirntest::LiveMeters live;
        for (const auto* part : c.parts)
            live.play(*part);
        char shown[16];
        // formatCorrelationMin prints "--.--" whenever no correlation was measured.
        formatCorrelationMin(shown, sizeof(shown), live.data);
        EXPECT_EQ(live.data.correlationMeasured, c.measured);
        if (c.measured)
        {
            EXPECT_GE(live.data.correlationMin, c.minCorrelation);
        }
        else
        {
            EXPECT_STREQ(shown, "--.--");
        }
        // Neither silence nor bass-heavy noise may read as DC beyond the stated bounds.
        for (float dc : { live.data.dcL, live.data.dcR })
        {
            EXPECT_GE(dc, c.dcLow);
            EXPECT_LE(dc, c.dcHigh);
        }
    }
}

TEST(SummaryMappings, DifferencesRoundingToZeroAndSingleOversReadPlainly)
{
    const struct
    {
        float v;
        int decimals;
        const char* text;
    } differences[] = {
        { -0.04f, 1, "0.0" },  { -0.004f, 2, "0.00" }, { -0.05f, 1, "-0.1" },
        { -0.06f, 1, "-0.1" }, { 3.0f, 1, "3.0" },     { -120.0f, 1, "--.-" },
    };
    char buf[32];
    // Unlike formatReading, a difference that rounds to zero drops its sign ("0.0", not "-0.0"),
    // while -0.05 rounds away from zero to "-0.1".
    for (const auto& c : differences)
        EXPECT_STREQ(formatDifference(buf, sizeof(buf), c.v, c.decimals), c.text) << c.v;
    const struct
    {
        float db;
        const char* text;
    } monoSums[] = { { -0.04f, "+0.0 dB" },
                     { 0.02f, "+0.0 dB" },
                     { -0.06f, "-0.1 dB" },
                     { -3.5f, "-3.5 dB" },
                     { -120.0f, "--.- dB" } };
    // The mono sum always carries a sign and a " dB" suffix, and a rounded zero reads "+0.0".
    for (const auto& c : monoSums)
        EXPECT_STREQ(formatMonoSum(buf, sizeof(buf), c.db), c.text) << c.db;
    // The label gains an S for any count other than 1, and counts beyond 32 bits print in full.
    EXPECT_STREQ(formatCount(buf, sizeof(buf), 1, "OVER"), "1 OVER");
    EXPECT_STREQ(formatCount(buf, sizeof(buf), 2, "CLIP"), "2 CLIPS");
    EXPECT_STREQ(formatCount(buf, sizeof(buf), 12345678901LL, "OVER"), "12345678901 OVERS");
}
