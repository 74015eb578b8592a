/*
 * Renders the level, true-peak, loudness and loudness-history meters through the lirntest helpers,
 * then checks pixels of the captured frame and the clickable regions (hits) each draw publishes.
 * Each drawing test builds a fresh meter and MeterData, calls drawMeter, asserts a valid frame and
 * no GL error, then samples brightness and colour at positions worked out from the same formulas
 * the meters use for their layout. The local geometry structs copy those formulas so the probes
 * follow the tile size, and they must change whenever a meter's layout does. The last test calls
 * curveFromHist directly and checks the points it leaves in pts and the vertices it adds to the
 * Gfx.
 */
#include "MeterDraw.h"
#include "LevelMeters.h"
#include "LoudnessMeters.h"

#include <gtest/gtest.h>

using namespace lirn;
using lirntest::brightestNear;
using lirntest::brightness;
using lirntest::drawMeter;
using lirntest::isGreen;
using lirntest::isRed;
using lirntest::kGlHeight;
using lirntest::kGlWidth;
using lirntest::pixelAt;

namespace
{
// Default tile used when drawMeter is given no bounds; kU is its UI scale, and every offset below
// is written in multiples of it so the probes follow the scale.
constexpr float kW = kGlWidth, kH = kGlHeight;
const float kU = lirn::tileUi(kW, kH);

// Positions are float products of kU, so they are compared within 1e-3 px; the action id must
// match exactly.
void expectHit(const Hit& h, float x, float y, float w, float hh, int action)
{
    EXPECT_NEAR(h.x, x, 1e-3);
    EXPECT_NEAR(h.y, y, 1e-3);
    EXPECT_NEAR(h.w, w, 1e-3);
    EXPECT_NEAR(h.h, hh, 1e-3);
    EXPECT_EQ(h.action, action);
}

// M_Level's geometry for the full 1100 x 680 tile.
struct LevelGeometry
{
    // Bar width is 13 % of the tile width, held between 8 and 42 units. The pair of bars, 8 units
    // apart, is centred 10 units right of the tile centre: x0 + bw + 4u = kW / 2 + 10u. top and
    // bottom are the scale ends that levelBarY maps onto.
    float bw = std::clamp(0.13f * kW, 8 * kU, 42 * kU);
    float x0 = kW / 2 - bw - 4 * kU + 10 * kU;
    float x1 = x0 + bw + 8 * kU;
    float top = 38 * kU, bottom = kH - 32 * kU;
    float y(float db) const { return levelBarY(db, top, bottom); }
};

// M_TruePeak's geometry for a tile at the origin.
struct TruePeakGeometry
{
    // bh, yR, yL, sx and sw are computed from w, h and u in declaration order, so
    // brace-initialising the first three fills in the rest. The R bar sits at 58 % of the height
    // with the L bar 10 units above it; the scale runs from 30 units in to 16 units short of the
    // right edge.
    float w, h, u;
    float bh = std::clamp(0.1f * h, 6 * u, 26 * u);
    float yR = 0.58f * h, yL = yR - bh - 10 * u;
    float sx = 30 * u, sw = (w - 16 * u) - sx;
    float x(float db) const { return truePeakX(db, sx, sw); }
};
} // namespace

TEST(LevelMeter, SilenceShowsEmptyBarsWithTheirCapsAtTheBottom)
{
    M_Level meter;
    MeterData md;
    const auto d = drawMeter(meter, md);
    ASSERT_TRUE(d.frame.isValid());
    EXPECT_EQ(d.glError, 0u);
    const LevelGeometry g;
    // Probes the centre column of each bar: g.bottom is where a -60 dB peak cap lands, and 3 px
    // below the -30 dB mark lies inside the empty track.
    for (float bx : { g.x0, g.x1 })
    {
        const float cx = bx + g.bw / 2;
        EXPECT_GT(pixelAt(d.frame, (int)cx, (int)g.bottom).r, 150) << "peak cap at -60";
        EXPECT_LT(brightness(pixelAt(d.frame, (int)cx, (int)g.y(-30) + 3)), 60) << "empty track";
        EXPECT_FALSE(isRed(pixelAt(d.frame, (int)cx, (int)(g.top - 3 * kU)))) << "no clip lamp";
    }
    EXPECT_TRUE(d.hits.empty()) << "no overs, nothing to reset";
}

TEST(LevelMeter, BarsHoldsClipLampsAndOversFollowTheReadings)
{
    M_Level meter;
    MeterData md;
    md.rmsL = -18;
    md.peakL = -6;
    md.holdL = 0.5f; // above full scale: a danger mark
    md.rmsR = -30;
    md.peakR = 6; // beyond the scale: fills to the top
    md.holdR = -3;
    md.clipsL = 2;
    md.clipsR = 1;
    const auto d = drawMeter(meter, md);
    ASSERT_TRUE(d.frame.isValid());
    EXPECT_EQ(d.glError, 0u);
    const LevelGeometry g;
    const float cl = g.x0 + g.bw / 2, cr = g.x1 + g.bw / 2;

    // The RMS body is sampled 10 px below its -18 dB top. The point at -12 lies between the RMS
    // (-18) and the peak (-6), so it is in the dimmer peak body, and -3 is above the peak, where
    // the track is empty.
    const int rmsBody = brightness(pixelAt(d.frame, (int)cl, (int)g.y(-18) + 10));
    const int peakBody = brightness(pixelAt(d.frame, (int)cl, (int)g.y(-12)));
    const int above = brightness(pixelAt(d.frame, (int)cl, (int)g.y(-3)));
    EXPECT_GT(rmsBody, 150) << "a bar at most kBarLuma bright";
    EXPECT_GT(peakBody, above + 10) << "the peak body is drawn between the RMS and the peak";
    EXPECT_LT(peakBody, rmsBody);
    EXPECT_LT(above, 60);

    // The left hold at +0.5 is past full scale, so its mark is red; the right hold at -3 is bright
    // but not red.
    EXPECT_TRUE(isRed(brightestNear(d.frame, cl, g.y(0.5f)))) << "hold above 0 dBFS";
    const auto holdR = brightestNear(d.frame, cr, g.y(-3));
    EXPECT_GT(brightness(holdR), 500) << "hold mark";
    EXPECT_FALSE(isRed(holdR));
    // A peak of +6 clamps to the top of the scale, so the right bar's cap sits just under g.top.
    EXPECT_GT(pixelAt(d.frame, (int)cr, (int)g.top + 1).r, 150) << "peak cap at the top";
    for (float cx : { cl, cr })
        EXPECT_TRUE(isRed(brightestNear(d.frame, cx, g.top - 3 * kU))) << "clip lamp";

    // Any overs make the meter offer one reset region in the top-right corner, 106 units wide and
    // 30 tall, with action 1.
    ASSERT_EQ(d.hits.size(), 1u);
    expectHit(d.hits[0], kW - 106 * kU, 0, 106 * kU, 30 * kU, 1);
}

TEST(TruePeakMeter, ReadoutTurnsRedJustBelowFullScale)
{
    // The readout box starts at (16u, 30u) and is four digit sizes wide and one tall; the digit
    // size s is 22 % of the height, capped at 34 units.
    const float s = std::min(0.22f * kH, 34 * kU);
    const float box[4] = { 16 * kU, 30 * kU, 16 * kU + 4 * s, 30 * kU + s };
    // -0.04 turns red and -0.06 does not, matching truePeakColour's limit, while -120 is absent
    // and draws the placeholder.
    for (const auto& [max, red] :
         { std::pair { -0.04f, true }, { -0.06f, false }, { -120.0f, false } })
    {
        SCOPED_TRACE(max);
        M_TruePeak meter;
        MeterData md;
        md.truePeakMax = max;
        const auto d = drawMeter(meter, md);
        ASSERT_TRUE(d.frame.isValid());
        EXPECT_EQ(d.glError, 0u);
        EXPECT_EQ(lirntest::anyIn(d.frame, box[0], box[1], box[2], box[3], isRed), red);
        EXPECT_TRUE(lirntest::anyIn(d.frame, box[0], box[1], box[2], box[3],
                                    [](lirntest::Px p) { return brightness(p) > 300; }))
            << "the readout or its placeholder is drawn";
        // Unlike the level meter, the true-peak meter publishes its reset region even when nothing
        // has been measured.
        ASSERT_EQ(d.hits.size(), 1u) << "reset is always offered";
        expectHit(d.hits[0], kW - 106 * kU, 0, 106 * kU, 30 * kU, 1);
    }
}

TEST(TruePeakMeter, BarsHoldsAndCeilingMarkSitOnTheScale)
{
    const TruePeakGeometry g { kW, kH, kU };
    // The L bar ends at yL + bh and the R bar starts 10 units lower, so 5 units down is the middle
    // of the gap, where only ticks and the ceiling mark are drawn.
    const float gapY = g.yL + g.bh + 5 * kU; // between the bars: only ticks and the mark
    const struct
    {
        int target;
        float ceiling; // dBTP, or 0 for none
    } targets[] = { { 0, -1 }, { 6, -0.3f }, { kNoTarget, 0 } };
    // Target 0 has a -1 dBTP ceiling and target 6 has -0.3, while kNoTarget has none, so no mark
    // should appear.
    for (const auto& t : targets)
    {
        SCOPED_TRACE(t.target);
        M_TruePeak meter;
        MeterData md;
        md.targetIndex = t.target;
        md.truePeakL = -6;
        md.truePeakHoldL = -20;
        md.truePeakHoldR = 0.5f;
        const auto d = drawMeter(meter, md);
        ASSERT_TRUE(d.frame.isValid());
        EXPECT_EQ(d.glError, 0u);

        // With truePeakL at -6, -15 lies inside the L bar and -2 lies past its end; truePeakR
        // keeps its default, so the R bar stays empty at -15.
        const float midL = g.yL + g.bh / 2, midR = g.yR + g.bh / 2;
        EXPECT_GT(brightness(pixelAt(d.frame, (int)g.x(-15), (int)midL)), 150) << "L body";
        EXPECT_LT(brightness(pixelAt(d.frame, (int)g.x(-2), (int)midL)), 60) << "past L";
        EXPECT_LT(brightness(pixelAt(d.frame, (int)g.x(-15), (int)midR)), 60) << "empty R";
        EXPECT_GT(brightness(brightestNear(d.frame, g.x(-20), midL)), 500) << "L hold";
        EXPECT_TRUE(isRed(brightestNear(d.frame, g.x(0.5f), midR))) << "R hold over";

        // The brightest pixel near the ceiling's scale position in the gap must be green whenever
        // a target exists.
        const auto mark = brightestNear(d.frame, g.x(t.ceiling), gapY);
        if (t.target == kNoTarget)
            EXPECT_LT(brightness(brightestNear(d.frame, g.x(-1), gapY)), 60);
        else
            EXPECT_TRUE(isGreen(mark)) << "ceiling in colourAt(0.5)";
    }
}

TEST(TruePeakMeter, ShortTilesKeepBarsTenPercentOfTheHeight)
{
    // 300 x 100: ui 0.7, bars 10 px (0.1 h lies between 6u and 26u).
    M_TruePeak meter;
    MeterData md;
    md.truePeakR = 3;
    md.targetIndex = kNoTarget;
    // Here bh = clamp(0.1 * 100, 6 * 0.7, 26 * 0.7) = 10 and yR = 0.58 * 100 = 58, so the R bar
    // covers rows 58 to 67. A truePeakR of +3 clamps to the scale end, so column 160 is inside the
    // filled bar.
    const auto d = drawMeter(meter, md, 0, 0, 300, 100);
    ASSERT_TRUE(d.frame.isValid());
    EXPECT_EQ(d.glError, 0u);
    const int x = 160; // away from the ticks
    EXPECT_GT(brightness(pixelAt(d.frame, x, 58)), 150) << "R bar top row";
    EXPECT_GT(brightness(pixelAt(d.frame, x, 67)), 150) << "R bar bottom row";
    EXPECT_LT(brightness(pixelAt(d.frame, x, 69)), 60);
    EXPECT_LT(brightness(pixelAt(d.frame, x, 56)), 60);
}

TEST(LoudnessMeter, TargetRowColoursTheDifferenceAndPublishesItsRegions)
{
    // m is the margin and ty the top of the target row, 14 units above the bottom margin. Target 0
    // sits at -14 LUFS, so the cases give differences of +0.6, +2.0 and -2.5 LU.
    const float m = 18 * kU, ty = kH - m - 14 * kU;
    const struct
    {
        float integrated;
        int target;
        bool green, red;
    } cases[] = {
        { -13.4f, 0, true, false },   // +0.6 LU: on target
        { -12.0f, 0, false, true },   // +2.0 LU: too loud
        { -16.5f, 0, false, false },  // -2.5 LU: quieter, plain text
        { -120.0f, 0, false, false }, // nothing measured: no difference
        { -13.4f, kNoTarget, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.integrated << " target " << c.target);
        M_Loudness meter;
        MeterData md;
        md.integrated = c.integrated;
        md.targetIndex = c.target;
        const auto d = drawMeter(meter, md);
        ASSERT_TRUE(d.frame.isValid());
        EXPECT_EQ(d.glError, 0u);
        EXPECT_EQ(lirntest::anyIn(d.frame, m, ty - 2, kW, ty + 14 * kU, isGreen), c.green);
        EXPECT_EQ(lirntest::anyIn(d.frame, m, ty - 2, kW, ty + 14 * kU, isRed), c.red);

        // Every case publishes both regions: the target row across the full width (action 2,
        // starting 8 units above ty) and the reset corner (action 1, 50 units plus the margin
        // wide).
        ASSERT_EQ(d.hits.size(), 2u);
        expectHit(d.hits[0], 0, ty - 8 * kU, kW, 30 * kU, 2);
        expectHit(d.hits[1], kW - m - 50 * kU, 0, 50 * kU + m, 30 * kU, 1);
    }
}

TEST(LoudnessMeter, ASquareTileStacksTheNumbers)
{
    // 600 x 600 is tall (1.1 h > w): integrated is the third row, not the third column.
    const float u = lirn::tileUi(600, 600), m = 18 * u;
    // For a 600 px square, min(96, 132) = 96 exceeds 14u, so the digit size is 96 and each row of
    // numbers steps by rs.
    const float size = std::max(std::min(0.16f * 600, 0.22f * 600), 14 * u);
    const float rs = 1.05f * size + 22 * u;
    M_Loudness meter;
    MeterData md;
    md.integrated = -8.8f;
    const auto d = drawMeter(meter, md, 0, 0, 600, 600);
    ASSERT_TRUE(d.frame.isValid());
    EXPECT_EQ(d.glError, 0u);
    // Top of the third row of numbers, where the stacked layout puts the integrated reading; wideX
    // is where a third column would start if the numbers were laid out side by side.
    const float rowY = m + 2 * rs + 13 * u;
    EXPECT_TRUE(lirntest::anyIn(d.frame, m, rowY, m + 3 * size, rowY + size, isGreen));
    const float wideX = m + 2 * (600 - 2 * m) / 3;
    EXPECT_FALSE(lirntest::anyIn(d.frame, wideX, m + 14 * u, 600, m + 14 * u + size, isGreen));
}

TEST(LoudnessHistory, CurvesEndAtTheRightEdgeWithTheIntegratedLineAndTarget)
{
    const float px = 38 * kU, pw = kW - 98 * kU, py = 32 * kU, ph = kH - 62 * kU;
    // count is the number of event slots across the plot width, and each step between slots is pw
    // / (count - 1) px.
    const int count = historySpan(pw, kU);
    auto yOf = [&](float v) { return loudHistY(v, py, ph); };
    const struct
    {
        float shortTerm; // every event's short-term value
        float plotted;   // where it is drawn
        int target;
    } cases[] = { { -21, -21, kNoTarget }, { -120, -42, 0 }, { 6, 0, 7 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shortTerm);
        M_LoudHist meter;
        MeterData md;
        md.targetIndex = c.target;
        md.integrated = -30;
        md.shortTerm = c.shortTerm;
        // The curve starts at the first measured value, so the oldest event has one.
        for (int i = 0; i < 50; ++i)
            md.history.push_back({ -36, i == 0 && isAbsent(c.shortTerm) ? -30 : c.shortTerm });
        const auto d = drawMeter(meter, md);
        ASSERT_TRUE(d.frame.isValid());
        EXPECT_EQ(d.glError, 0u);

        // Probes at 45 steps back fall inside the 50 events; at 55 steps back they fall before the
        // first event, where the plot must be dark.
        const float step = pw / static_cast<float>(count - 1);
        EXPECT_GT(brightness(brightestNear(d.frame, px + pw - 10, yOf(c.plotted), 2)), 200)
            << "newest short-term values at the right";
        EXPECT_GT(brightness(brightestNear(d.frame, px + pw - 45 * step, yOf(c.plotted), 2)), 200);
        EXPECT_LT(brightness(brightestNear(d.frame, px + pw - 55 * step, yOf(c.plotted) - 3, 1)),
                  60)
            << "50 events start part-way across";
        // The test palette's red end, paled as a normal reading is so that it is no alarm.
        const auto line = brightestNear(d.frame, px + 20, yOf(-30) + 0.75f * kU);
        EXPECT_TRUE(line.r > 140 && line.g > 60 && line.r > line.g + 40 && line.r > line.b + 40)
            << "integrated line in readingColour(0.95)";

        // Target 0 draws its dashed line at -14 and target 7 at -23; kNoTarget must leave -14 dark
        // at the same x.
        const float dashX = px + 2 * kU; // inside the first dash
        const Target& t = targetAt(c.target);
        if (targetExists(t))
            EXPECT_GT(brightness(brightestNear(d.frame, dashX, yOf(t.lufs))), 150);
        else
            EXPECT_LT(brightness(brightestNear(d.frame, dashX, yOf(-14))), 60);
    }
}

TEST(LoudnessHistory, FreshDataDrawsTheScaleButNoCurves)
{
    M_LoudHist meter;
    MeterData md;
    // With only one event there is no segment to draw, so the right edge stays dark at -10.
    md.history.push_back({ -10, -10 }); // one event is not a line
    const float px = 38 * kU, pw = kW - 98 * kU, py = 32 * kU, ph = kH - 62 * kU;
    const auto d = drawMeter(meter, md);
    ASSERT_TRUE(d.frame.isValid());
    EXPECT_EQ(d.glError, 0u);
    // No target is set, so no reset or target region is published either.
    EXPECT_LT(brightness(brightestNear(d.frame, px + pw - 10, loudHistY(-10, py, ph), 2)), 60);
    // A grid line at -18 away from the target dash.
    EXPECT_GT(brightness(brightestNear(d.frame, px + pw / 2, loudHistY(-18, py, ph))), 40);
    EXPECT_TRUE(d.hits.empty());
}

TEST(HistoryCurve, PlacesTheNewestEventsAndClampsTheirValues)
{
    // curveFromHist needs a built Gfx, so the test skips rather than fails when no GL session is
    // available.
    if (lirntest::glSession() == nullptr)
        GTEST_SKIP();
    Gfx& g = lirntest::builtGfx();
    MeterData md;
    std::vector<Hit> hits;
    auto ctx = lirntest::meterCtx(g, md, hits, 0, 0, 100, 100);
    M_LoudHist meter;
    auto shortTerm = [](const HistEvent& e) { return e.shortTerm; };

    // 3 events in 5 slots over x 100..180, y 0..42 for -42..0.
    for (float v : { -21.0f, -120.0f, 6.0f })
        md.history.push_back({ 0, v });
    // The curve spans x 100 to 180 and y 0 to 42 for -42 to 0 dB with 5 slots, giving 20 px per
    // event. Three events start two slots in at x 140. Values are clamped: -120 goes to the floor
    // at y 42 and +6 goes to the top at y 0.
    meter.curveFromHist(ctx, 100, 0, 80, 42, -42, 0, shortTerm, 5, { 1, 1, 1 }, 1, 1);
    EXPECT_EQ(meter.pts, (std::vector<float> { 140, 21, 160, 42, 180, 0 }));
    // Two segments join three points, with 6 vertices each.
    EXPECT_EQ(g.vertices.size(), 2u * 6u * Gfx::kFloatsPerVertex) << "two segments";

    // Longer than the span: only the newest 5, the oldest of them at the left edge.
    md.history.clear();
    for (int i = 0; i < 8; ++i)
        md.history.push_back({ 0, -static_cast<float>(i) });
    meter.curveFromHist(ctx, 100, 0, 80, 42, -42, 0, shortTerm, 5, { 1, 1, 1 }, 1, 1);
    // Of values 0 to -7, only the newest five (-3 to -7) are kept and placed at y 3 to 7.
    EXPECT_EQ(meter.pts, (std::vector<float> { 100, 3, 120, 4, 140, 5, 160, 6, 180, 7 }));

    // Before the first measured value (the first 300 ms after a reset) nothing is drawn, so the
    // curve does not rise from the floor.
    md.history.clear();
    for (float v : { -120.0f, -120.0f, -21.0f, -120.0f, 0.0f })
        md.history.push_back({ 0, v });
    g.vertices.clear();
    meter.curveFromHist(ctx, 100, 0, 80, 42, -42, 0, shortTerm, 5, { 1, 1, 1 }, 1, 1);
    // The two leading -120 values are skipped, so the curve starts at the third event, in the same
    // slot as in the first case.
    EXPECT_EQ(meter.pts, (std::vector<float> { 140, 21, 160, 42, 180, 0 }));
    md.history.resize(2);
    g.vertices.clear();
    meter.curveFromHist(ctx, 100, 0, 80, 42, -42, 0, shortTerm, 5, { 1, 1, 1 }, 1, 1);
    EXPECT_TRUE(g.vertices.empty()) << "nothing measured yet";

    // A reading of nothing breaks the line instead of falling to the floor.
    md.history.clear();
    for (float v : { -21.0f, 0.0f, -120.0f, -10.0f, -5.0f })
        md.history.push_back({ 0, v });
    g.vertices.clear();
    meter.curveFromHist(ctx, 100, 0, 80, 42, -42, 0, shortTerm, 5, { 1, 1, 1 }, 1, 1,
                        MBase::Absent::gap);
    // In gap mode the -120 splits the events into runs {-21, 0} and {-10, -5}; pts ends up holding
    // only the last run, while vertices accumulate for both runs.
    EXPECT_EQ(meter.pts, (std::vector<float> { 160, 10, 180, 5 })) << "the last run";
    EXPECT_EQ(g.vertices.size(), 2u * 6u * Gfx::kFloatsPerVertex) << "two runs of one segment";
}
