/*
 * Covers the stereo meters. The first test checks the pure mappings (goniometer rotation,
 * correlation fraction, scope window) without GL. The drawing tests play synthetic stereo through
 * lirntest::LiveMeters, which fills MeterData and Features, then draw M_Gonio, M_CorrHist or
 * M_Width from that data and sample the frame. They assert a GL session up front rather than
 * skipping.
 */
#include "LiveMeters.h"
#include "MeterDraw.h"
#include "StereoMeters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace lirn;

TEST(StereoScales, GonioRotationCorrelationAndScopeWindow)
{
    const struct
    {
        const char* name;
        float l, r, x, y;
    } pairs[] = {
        { "mono", 0.5f, 0.5f, 0, 0.7071f },
        { "left only", 1, 0, -0.7071f, 0.7071f },
        { "right only", 0, 1, 0.7071f, 0.7071f },
        { "anti-phase", 0.5f, -0.5f, -0.7071f, 0 },
    };
    for (const auto& p : pairs)
    {
        // The expected pairs fit a 45° rotation: x = (R - L) / √2, y = (L + R) / √2. For example,
        // left only (1, 0) gives x = -0.7071, y = 0.7071.
        const GonioPoint o = gonioOffset(p.l, p.r);
        EXPECT_NEAR(o.x, p.x, 1e-5) << p.name;
        EXPECT_NEAR(o.y, p.y, 1e-5) << p.name;
    }

    // Correlation -1..1 maps to (c + 1) / 2, clamped, so 2 gives 1.
    EXPECT_FLOAT_EQ(correlationFraction(-1), 0);
    EXPECT_FLOAT_EQ(correlationFraction(0), 0.5f);
    EXPECT_FLOAT_EQ(correlationFraction(2), 1);

    // The expected counts are ms × rate / 1000 rounded down and capped at 1984: 5 ms at 44.1 kHz
    // is 220.5 → 220, and 50 ms at 48 kHz is 2400 → 1984.
    const struct
    {
        float ms;
        double rate;
        int samples;
    } windows[] = { { 5, 48000, 240 },   { 5, 44100, 220 },    { 20, 48000, 960 },
                    { 50, 48000, 1984 }, { 20, 192000, 1984 }, { 50, 192000, 1984 } };
    for (const auto& w : windows)
        EXPECT_EQ(scopeWindowSamples(w.ms, w.rate), w.samples) << w.ms << " ms at " << w.rate;
}

TEST(StereoMeters, LeftRightMonoAndAntiPhaseLeanAndReadAsLabelled)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    const struct
    {
        const char* name;
        float left, right;
        // Screen y grows downward, so dy -1 is up: a mono signal runs straight up and anti-phase
        // runs sideways.
        float dx, dy; // screen direction the trace runs from the centre
        float correlation;
        float widthMin, widthMax; // mean of the width bands
    } cases[] = {
        { "left only", 1, 0, -1, -1, 0, 0.9f, 1.01f },
        { "right only", 0, 1, 1, -1, 0, 0.9f, 1.01f },
        { "mono", 1, 1, 0, -1, 1, 0, 0.05f },
        { "anti-phase", 1, -1, -1, 0, -1, 0.95f, 1.01f },
    };
    // Repeats M_Gonio's layout: the circle radius is 47 % of the smaller of the width inside the
    // margins and the height left after the margins and 56 units below. The correlation bar runs
    // from bl to br at height by, below the circle.
    const float w = lirntest::kGlWidth, h = lirntest::kGlHeight, u = tileUi(w, h), m = 14 * u;
    const float R = 0.47f * std::min(h - 2 * m - 56 * u, w - 2 * m);
    const float cx = w / 2, cy = 2 * m + R;
    const float bl = m + 26 * u, br = w - m - 26 * u, by = cy + R + 16 * u + 4 * u;
    // Noise rather than a tone, so the dots cover the trace without gaps.
    const auto source = test::noise(48000, 1.0, 0.25, 3).L;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        lirntest::LiveMeters live;
        live.play(lirntest::stereoOf(source, c.left, c.right));
        EXPECT_NEAR(live.data.correlation, c.correlation, 0.02);
        float width = 0;
        // The width reading is the mean of all width bands.
        for (float b : live.features->widthBand)
            width += b / Features::kWidthBands;
        EXPECT_GE(width, c.widthMin);
        EXPECT_LE(width, c.widthMax);

        M_Gonio meter;
        const auto d = lirntest::drawMeter(meter, live.data, 0, 0, w, h, live.features.get());
        ASSERT_EQ(d.glError, 0u);
        const float len = std::hypot(c.dx, c.dy);
        // Brightest pixel within 2 px of the point at fraction f of R from the centre, in the
        // normalised direction (sx, sy).
        auto along = [&](float sx, float sy, float f)
        {
            return lirntest::brightness(
                lirntest::brightestNear(d.frame, cx + sx / len * f * R, cy + sy / len * f * R, 2));
        };
        EXPECT_GT(along(c.dx, c.dy, 0.3f), 200) << "the trace leans this way";
        // (-dy, dx) is perpendicular to the expected lean.
        EXPECT_LT(along(-c.dy, c.dx, 0.3f), 120) << "and not across (a frame line may)";

        // The correlation bar fills from the centre toward the reading.
        const float centre = (bl + br) / 2, quarter = (br - bl) / 4;
        const auto leftHalf =
            lirntest::pixelAt(d.frame, static_cast<int>(centre - quarter), static_cast<int>(by));
        const auto rightHalf =
            lirntest::pixelAt(d.frame, static_cast<int>(centre + quarter), static_cast<int>(by));
        EXPECT_EQ(lirntest::isRed(leftHalf), c.correlation < 0);
        EXPECT_EQ(lirntest::brightness(rightHalf) > 150, c.correlation > 0);
    }
}

TEST(CorrelationMeter, ZeroLineStandsFirmerThanTheGrid)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    const MeterData md;
    const struct
    {
        float w, h;
    } tiles[] = { { lirntest::kGlWidth, lirntest::kGlHeight }, { 366, 226 } };
    for (const auto& t : tiles)
    {
        SCOPED_TRACE(testing::Message() << t.w << " x " << t.h);
        M_CorrHist meter;
        const auto drawn = lirntest::drawMeter(meter, md, 0, 0, t.w, t.h);
        ASSERT_EQ(drawn.glError, 0u);
        // Down a column through the plot: the grid's rows, the zero line's among them.
        const int x = static_cast<int>(0.4f * t.w);
        std::vector<int> rows;
        for (int y = 0; y < static_cast<int>(t.h); ++y)
        {
            const auto px = lirntest::pixelAt(drawn.frame, x, y);
            rows.push_back(std::max({ px.r, px.g, px.b }));
        }
        // The brightest row in the column is taken as the zero line; it must be near mid-height
        // and reach at least 90.
        const auto peak = std::max_element(rows.begin(), rows.end());
        const int zeroY = static_cast<int>(peak - rows.begin());
        EXPECT_NEAR(zeroY, 0.5f * t.h, 0.1f * t.h) << "the brightest row is mid-plot, at zero";
        EXPECT_GE(*peak, 90);
        // Rows within 3 px of zero count towards the line's thickness, and all other rows must
        // stay below a third of its peak.
        int firm = 0, otherGrid = 0;
        for (int y = 0; y < static_cast<int>(rows.size()); ++y)
        {
            if (std::abs(y - zeroY) <= 3)
                firm += rows[static_cast<size_t>(y)] >= 90 ? 1 : 0;
            else
                otherGrid = std::max(otherGrid, rows[static_cast<size_t>(y)]);
        }
        EXPECT_GE(firm, 2) << "at least two pixels thick";
        EXPECT_LT(otherGrid, *peak / 3) << "the rest of the grid stays faint";
    }
}

TEST(CorrelationMeter, BlocksWithASilentChannelDrawNoHistory)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    const MeterData empty;
    MeterData md;
    HistEvent silent, leftOnly;
    leftOnly.rmsLDb = -18;
    // Alternates 50 silent events with 50 events in which only the left RMS is set, 300 events in
    // all.
    for (int i = 0; i < 300; ++i)
        md.history.push_back(i % 100 < 50 ? silent : leftOnly);
    M_CorrHist meter;
    const auto blank = lirntest::drawMeter(meter, empty);
    const auto drawn = lirntest::drawMeter(meter, md);
    ASSERT_EQ(drawn.glError, 0u);
    // Counts pixels whose brightness differs by more than 8 from a draw with no history; any drawn
    // correlation line would show up here.
    int differing = 0;
    for (int y = 0; y < lirntest::kGlHeight; ++y)
        for (int x = 0; x < lirntest::kGlWidth; ++x)
            differing += std::abs(lirntest::brightness(lirntest::pixelAt(blank.frame, x, y)) -
                                  lirntest::brightness(lirntest::pixelAt(drawn.frame, x, y))) > 8;
    EXPECT_EQ(differing, 0) << "no line at zero for what had nothing to correlate";
}

TEST(StereoWidthMeter, FullBarsKeepThePalettesColourUnderTheGlow)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    auto features = std::make_unique<Features>();
    std::fill(std::begin(features->widthBand), std::end(features->widthBand), 1.0f);
    std::fill(std::begin(features->widthLive), std::end(features->widthLive), true);
    const MeterData md;
    const float w = lirntest::kGlWidth, h = lirntest::kGlHeight;
    // The last argument to drawMeter is passed unchanged to every meter drawn with a palette in
    // these tests.
    for (int index : { 0, 2, 7 }) // candy, glacier, paper: the palest
    {
        SCOPED_TRACE(paletteAt(index).name);
        M_Width meter;
        const auto drawn =
            lirntest::drawMeter(meter, md, 0, 0, w, h, features.get(), paletteAt(index), 1.05f);
        ASSERT_EQ(drawn.glError, 0u);
        // Down the middle of the bars, where every band's bar is full.
        int white = 0, lit = 0, pale = 0;
        // Samples the column at 70 % of the width, where every band's bar is full. lit counts rows
        // with any channel ≥ 60, white rows with all channels ≥ 250, and pale rows with all
        // channels ≥ 150.
        for (int y = 0; y < static_cast<int>(h); ++y)
        {
            const auto px = lirntest::pixelAt(drawn.frame, static_cast<int>(0.7f * w), y);
            const int lo = std::min({ px.r, px.g, px.b });
            white += lo >= 250 ? 1 : 0;
            lit += std::max({ px.r, px.g, px.b }) >= 60 ? 1 : 0;
            pale += lo >= 150 ? 1 : 0;
        }
        EXPECT_GT(lit, 40) << "the bars are drawn";
        EXPECT_EQ(white, 0) << "rows glowing pure white";
        EXPECT_LT(pale, lit / 10) << "rows washed toward white";
    }
}
