/*
 * Draws each meter visual into a fixed 800×600 tile offset inside the GL frame, composites it with
 * an all-white palette and probes pixels: bright where a curve, ring, fill or dot should be, dark
 * where nothing should be. The fixture's run drives several frames with advancing time, then one
 * endScene and a readback; expectPixels compares the brightest pixel near each probe with the kLit
 * and kDark thresholds. Expected positions come from the shared math helpers (horizonY, trailY,
 * riverY, breathShape). The last test compares each visual's formatted label with the reading it
 * was given.
 */
#include "Contents.h"
#include "Features.h"
#include "GlSession.h"
#include "MeterData.h"
#include "MeterVisualMath.h"
#include "MeterVisuals.h"
#include "VisualHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace lirn;
using lirntest::brightness;
using lirntest::kGlHeight;
using lirntest::kGlWidth;
using lirntest::kRgb;
using lirntest::pixelAt;

namespace
{
// Every palette position white, so brightness shows where something was drawn.
const Palette kWhite { "white", { 1, 1, 1 }, { 1, 1, 1 }, { 1, 1, 1 }, { 0, 0, 0 }, false };

// The tile sits away from the frame's origin, so probes only hit when a visual offsets its drawing
// by the tile's position.
constexpr float kX = 150, kY = 40, kW = 800, kH = 600; // the tile
// kM is the tile's short side, 600 here; the target ring's radius of 0.3 × kM = 180 pixels scales
// from it.
constexpr float kCx = kX + kW / 2, kCy = kY + kH / 2, kM = std::min(kW, kH);
const float kUi = lirn::tileUi(kW, kH);

// A lit probe must exceed 150 and a dark one stay under 60, so a value between them fails either
// kind of check.
constexpr int kLit = 150, kDark = 60;

/** Brightest pixel within r pixels of (x, y), to allow for rounding of thin lines. */
int brightestNear(const juce::Image& image, float x, float y, int r = 2)
{
    // At r = 2 the search covers a 5×5 square of 25 pixels around the rounded probe point.
    int best = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            best = std::max(best, brightness(pixelAt(image, static_cast<int>(x) + dx,
                                                     static_cast<int>(y) + dy)));
    return best;
}

// Only the three loudness fields are set; every other field keeps HistEvent's default.
HistEvent event(float momentary, float shortTerm, float truePeak)
{
    HistEvent e;
    e.momentary = momentary;
    e.shortTerm = shortTerm;
    e.truePeakDb = truePeak;
    return e;
}

class MeterVisualDraw : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(lirntest::glSession(), nullptr); }

    // The context is rebuilt from the fixture's shared features, meters and hits on each call, so
    // changes a test makes to them before run reach every frame.
    Ctx context(Gfx& g, const Palette& p, float dt)
    {
        Ctx ctx = lirntest::tileContext(g, features, meters, p, kX, kY, kW, kH, hits);
        ctx.time = time;
        ctx.dt = dt;
        return ctx;
    }

    /** Draws `frames` frames of the visual, composites the last one and reads it back. */
    juce::Image run(Content& v, int frames = 1, float dt = 1.0f / 60, const Palette& p = kWhite)
    {
        auto* session = lirntest::glSession();
        Gfx& g = lirntest::builtGfx();
        // Drains stale GL errors so that the check after readback sees only errors raised by this
        // run.
        while (juce::gl::glGetError() != juce::gl::GL_NO_ERROR)
        {
        }
        // Each frame begins a new scene, so only the last frame's geometry is composited; the
        // earlier frames only advance the visual's state and the clock.
        for (int i = 0; i < frames; ++i)
        {
            g.beginScene(kGlWidth, kGlHeight);
            Ctx ctx = context(g, p, dt);
            v.draw(ctx);
            time += dt;
        }
        g.endScene(p, 0, time, 0, session->targetFramebuffer(), kGlWidth, kGlHeight);
        auto frame = session->readFrame();
        EXPECT_EQ(juce::gl::glGetError(), static_cast<unsigned>(juce::gl::GL_NO_ERROR));
        return frame;
    }

    // features is a reference into owned, so tests write its fields directly while the object
    // itself lives on the heap.
    std::unique_ptr<Features> owned = std::make_unique<Features>();
    Features& features = *owned;
    MeterData meters;
    std::vector<Hit> hits;
    // time carries across run calls, so a second visual drawn in the same test starts where the
    // first one stopped.
    float time = 0;
};

struct Probe
{
    const char* what;
    float x, y;
    // lit picks the check: the brightest nearby pixel must be above kLit, or else below kDark.
    bool lit;
};

void expectPixels(const juce::Image& frame, std::initializer_list<Probe> probes)
{
    // An ASSERT failure here returns from this helper only; the calling test records the failure
    // and goes on.
    ASSERT_TRUE(frame.isValid());
    for (const auto& p : probes)
    {
        const int b = brightestNear(frame, p.x, p.y);
        if (p.lit)
            EXPECT_GT(b, kLit) << p.what << " at " << p.x << ", " << p.y;
        else
            EXPECT_LT(b, kDark) << p.what << " at " << p.x << ", " << p.y;
    }
}
} // namespace

TEST_F(MeterVisualDraw, HorizonIsFlatInSilenceAndRisesWithALoudBand)
{
    // L and W are the curve's left edge and width, Yb its base and H its height range; the flat
    // silent curve lies at Yb - H/2, the water line.
    const float L = kX + 0.06f * kW, W = 0.88f * kW, Yb = kY + 0.98f * kH, H = 0.72f * kH;
    {
        V_Horizon v;
        const auto frame = run(v);
        expectPixels(frame, { { "flat curve", L + 0.25f * W, Yb - 0.5f * H, true },
                              { "above the curve", L + 0.25f * W, kY + 0.3f * kH, false },
                              { "sun", kCx, kY + 0.566f * kH, true } });
    }
    {
        // A kick swells the sun over the flat curve: the curve crosses it on a dark margin.
        features.kick = 1.0f;
        V_Horizon v;
        const auto frame = run(v);
        const float water = Yb - 0.5f * H;
        expectPixels(frame, { { "curve over the sun", kCx, water, true },
                              { "margin above the curve", kCx, water - 2.5f * kUi, false },
                              { "sun above the margin", kCx, water - 8.0f * kUi, true } });
        // Reset so that the kick does not carry into the loud-band case below.
        features.kick = 0.0f;
    }
    // LOW 40 dB up: the curve passes through that band's relative level at s = 1/6.
    std::fill(std::begin(features.mags), std::end(features.mags), 1.0f);
    // Bins 10 to 25 are set to 100 against 1 everywhere else. The expected peak height is then
    // computed through the shared helpers rather than by hand.
    for (int i = 10; i < 26; ++i)
        features.mags[i] = 100.0f;
    float db[kHorizonBands], rel[kHorizonBands];
    horizonBandLevels(features.mags, Features::kBins - 1, features.sampleRate, db);
    horizonRelative(db, rel);
    // Guards that band 1 stands well out, so the dark probe halfway under the peak is clearly
    // apart from the peak probe.
    ASSERT_GT(rel[1], 15.0f);
    features.level = 1.0f;
    V_Horizon v;
    const auto frame = run(v);
    // The reflection probe sits below the water line by a tenth of the peak's height. It must be
    // dark at mid-curve, beside the peak, but brighter than 90 under the LOW peak.
    const float peak = horizonY(rel[1], Yb, H), water = Yb - 0.5f * H;
    expectPixels(frame,
                 { { "LOW peak", L + W / 6, peak, true },
                   { "under the peak", L + W / 6, 0.5f * (peak + water), false },
                   { "dry beside the peak", L + W / 2, water + 0.1f * (water - peak), false } });
    // Its reflection hangs below the water line.
    EXPECT_GT(brightness(pixelAt(frame, static_cast<int>(L + W / 6),
                                 static_cast<int>(water + 0.1f * (water - peak)))),
              90);
}

TEST_F(MeterVisualDraw, TargetBlobSettlesAtAQuarterInSilenceAndOnTheRingOnTarget)
{
    // The silent blob settles a quarter of R above the centre: 45 pixels for R = 180.
    const float R = 0.3f * kM;
    {
        V_Target v;
        // Forty frames of 0.1 s give the blob four seconds to settle before the probes run.
        const auto frame = run(v, 40, 0.1f);
        expectPixels(frame, { { "silent blob", kCx, kCy - R / 4, true },
                              { "target ring", kCx - R, kCy, true },
                              { "between rings", kCx, kCy - 0.7f * R, false } });
    }
    // At -14, the level where the river test finds its default target line, the blob is expected
    // on the ring with targetGlow above 0.95.
    meters.shortTerm = meters.integrated = -14.0f;
    V_Target v;
    const auto frame = run(v, 40, 0.1f);
    EXPECT_GT(v.targetGlow, 0.95f);
    expectPixels(frame, { { "blob on the ring", kCx, kCy - R, true },
                          { "no quarter blob", kCx, kCy - R / 4, false } });
}

TEST_F(MeterVisualDraw, TrailDrawsTheHistoryAndHeadAtTheirPeaks)
{
    // The trail spans L to Rx, with the head at Rx; trailY maps a dBTP value onto the range from
    // top to bottom.
    const float L = kX + 0.06f * kW, Rx = kX + 0.82f * kW;
    const float top = kY + 0.1f * kH, bottom = kY + 0.9f * kH, mid = 0.5f * (L + Rx);
    {
        V_Trail v;
        const auto frame = run(v);
        expectPixels(frame, { { "0 dBTP line", mid, trailY(0, top, bottom), true },
                              { "head at the bottom", Rx, bottom, true },
                              { "no history", mid, trailY(-6, top, bottom), false } });
    }
    // The head probe expects -6, the louder of the two channel peaks.
    meters.truePeakL = -6.0f;
    meters.truePeakR = -8.0f;
    meters.history.assign(100, event(-20, -20, -6));
    V_Trail v;
    const auto frame = run(v);
    expectPixels(frame, { { "history", mid, trailY(-6, top, bottom), true },
                          { "head", Rx, trailY(-6, top, bottom), true },
                          { "bottom", Rx, bottom, false } });
}

TEST_F(MeterVisualDraw, RiverShowsTheTargetAndThenTheLoudness)
{
    const float Yt = kY + 0.08f * kH, Yb = kY + 0.92f * kH;
    {
        V_River v;
        const auto frame = run(v);
        expectPixels(frame, { { "target line", kCx, riverY(-14, -14, Yt, Yb), true },
                              { "nothing below", kCx, riverY(-20, -14, Yt, Yb), false } });
    }
    meters.targetIndex = 7; // -23 LUFS
    meters.shortTerm = -20.0f;
    meters.history.assign(200, event(-20, -20, -10));
    // The first 300 ms after a reset have no momentary value yet.
    for (int i = 0; i < 3; ++i)
        meters.history[static_cast<size_t>(i)] = event(-120, -120, -120);
    // 20 seconds take the right two thirds of the 30-second scale, each event in its slot.
    const float span = kW - 10 * tileUi(kW, kH);
    // Maps an event index to x at span/299 per event, offset by 100: index -100 lands at kX and
    // index 199, the last of 200, at kX + span. Index -150 falls left of the tile.
    auto xAt = [&](float event) { return kX + span * (event + 100) / 299; };
    V_River v;
    const auto frame = run(v);
    expectPixels(frame,
                 { { "no rise from the floor", xAt(2.5f), riverY(-35, -23, Yt, Yb), false },
                   { "loudness", xAt(150), riverY(-20, -23, Yt, Yb), true },
                   { "nothing before the history", xAt(-150), riverY(-20, -23, Yt, Yb), false },
                   // Inset by its largest radius, so the scissor never halves it.
                   { "head", kX + kW - 10 * tileUi(kW, kH), riverY(-20, -23, Yt, Yb), true },
                   { "target line", kX + 0.3f * kW, riverY(-23, -23, Yt, Yb), true },
                   { "old target", kX + 0.3f * kW, riverY(-14, -23, Yt, Yb), false } });
}

TEST_F(MeterVisualDraw, RiverLabelTakesTheSideOfTheLineTheRiverLeavesClear)
{
    // Loudness at the target, the momentary crossing the line now and then: the side away from
    // the newest loudness is the side the river crosses.
    const float Yt = kY + 0.08f * kH, Yb = kY + 0.92f * kH;
    // The y of the default -14 target line, where both the river band and the label search begin.
    const float line = riverY(-14, -14, Yt, Yb);
    const struct
    {
        float shortTerm, reach;
        bool below;
    } cases[] = { { -14.2f, -10, true }, { -13.8f, -18, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reach);
        meters.shortTerm = c.shortTerm;
        meters.history.clear();
        // riverTop and riverBottom widen to the y extent of every momentary and short-term value
        // the river can draw.
        float riverTop = line, riverBottom = line;
        for (int i = 0; i < 600; ++i)
        {
            const float momentary = i % 20 < 3 ? c.reach : c.shortTerm;
            meters.history.push_back(event(momentary, c.shortTerm, -10));
            for (float v : { momentary, c.shortTerm })
            {
                riverTop = std::min(riverTop, riverY(v, -14, Yt, Yb));
                riverBottom = std::max(riverBottom, riverY(v, -14, Yt, Yb));
            }
        }
        V_River v;
        Gfx& g = lirntest::builtGfx();
        Ctx ctx = context(g, kWhite, 1.0f / 60);
        v.draw(ctx);

        // The label's glyphs: the text in the tile's right half.
        float top = 1e9f, bottom = -1e9f;
        // Walks the ranges whose mode is 3 one vertex at a time, where i indexes floats with x at
        // i and y at i + 1, and keeps the y extent of the vertices right of the tile's centre.
        for (const Gfx::Range& r : g.ranges)
            for (int i = r.first; r.mode == 3 && i < r.first + r.count; i += Gfx::kFloatsPerVertex)
                if (g.vertices[static_cast<size_t>(i)] > kCx)
                {
                    top = std::min(top, g.vertices[static_cast<size_t>(i) + 1]);
                    bottom = std::max(bottom, g.vertices[static_cast<size_t>(i) + 1]);
                }
        // With no qualifying vertex, top stays at 1e9 and bottom at -1e9, so this check fails.
        ASSERT_LT(top, bottom) << "a label";
        if (c.below)
            EXPECT_GT(top, riverBottom + 1) << "below the line and the river";
        else
            EXPECT_LT(bottom, riverTop - 1) << "above the line and the river";
    }
}

TEST_F(MeterVisualDraw, BreathWidensAndTurnsToTheWarningColourOutOfPhase)
{
    {
        V_Breath v;
        const auto frame = run(v);
        // The probes use breathShape on the visual's own corr, so they follow whatever correlation
        // the visual has reached.
        const BreathShape s = breathShape(v.corr, 0, kM);
        expectPixels(frame, { { "right dot", kCx + s.radius * s.sx, kCy, true },
                              { "left dot", kCx - s.radius * s.sx, kCy, true },
                              { "centre", kCx, kCy, false } });
    }
    // Correlation -1 with full width in every band, run for six seconds with kRgb, must swing sx
    // to 1 and leave colour that can be checked for hue.
    meters.correlation = -1.0f;
    std::fill(std::begin(features.widthBand), std::end(features.widthBand), 1.0f);
    V_Breath v;
    const auto frame = run(v, 60, 0.1f, kRgb);
    const BreathShape s = breathShape(v.corr, 0, kM);
    ASSERT_NEAR(s.sx, 1.0f, 1e-3);
    expectPixels(frame, { { "right dot", kCx + s.radius, kCy, true } });
    // Every loop takes the warning end of the palette: red where they cross the centre line.
    lirntest::Px best;
    // Scans the centre column from 0.75 to 0.1 radius above the centre and keeps the brightest
    // pixel. Its red must exceed 100 and be more than three times its green and its blue.
    for (int y = static_cast<int>(kCy - 0.75f * s.radius); y < kCy - 0.1f * s.radius; ++y)
        if (brightness(pixelAt(frame, static_cast<int>(kCx), y)) > brightness(best))
            best = pixelAt(frame, static_cast<int>(kCx), y);
    EXPECT_GT(best.r, 100);
    EXPECT_GT(best.r, 3 * best.g);
    EXPECT_GT(best.r, 3 * best.b);
}

TEST_F(MeterVisualDraw, HeadroomFillsFollowLoudnessAndPeak)
{
    // Two columns of width 0.33 × kW: the target column starts at X1 and the ceiling column starts
    // 0.1 × kW past its right edge. D is the full fill height.
    const float cw = 0.33f * kW, X1 = kX + 0.12f * kW, X2 = X1 + cw + 0.1f * kW;
    const float Yt = kY + 0.12f * kH, Yb = kY + 0.86f * kH, D = Yb - Yt;
    {
        V_Headroom v;
        const auto frame = run(v);
        EXPECT_EQ(v.motes.size(), 60u);
        // In silence the target fill stays at its base Yb, with the markers at 0.75 D and 23/26 D.
        expectPixels(frame, { { "target fill at the bottom", X1 + cw / 2, Yb, true },
                              { "target marker", X1 - 3 * kUi, Yb - 0.75f * D, true },
                              { "ceiling marker", X2 - 3 * kUi, Yb - 23.0f / 26 * D, true },
                              { "between columns", X1 + cw + 0.05f * kW, Yb - 0.5f * D, false } });
    }
    // A short term of -16 is expected to raise the target fill to half height, and a -7 peak hold
    // to raise the ceiling fill to 17/26 D.
    meters.shortTerm = -16.0f;
    meters.integrated = -20.0f;
    meters.truePeakHoldL = -7.0f;
    V_Headroom v;
    const auto frame = run(v);
    expectPixels(frame, { { "target fill", X1 + cw / 2, Yb - 0.5f * D, true },
                          { "ceiling fill", X2 + cw / 2, Yb - 17.0f / 26 * D, true } });
}

TEST_F(MeterVisualDraw, PrintedFiguresAreTheMeasuredReadings)
{
    const struct
    {
        const char* name;
        int id;
        std::function<void(MeterData&)> set;
        const char* last; // the last figure the visual formats
    } cases[] = {
        { "target integrated", 37,
          [](MeterData& m)
          {
              // -13.44 is expected to print with one decimal, as -13.4.
              m.shortTerm = -12;
              m.integrated = -13.44f;
          },
          "INTEGRATED -13.4" },
        { "target integrated absent", 37, [](MeterData&) {}, "INTEGRATED --.-" },
        { "trail true-peak max", 38, [](MeterData& m) { m.truePeakMax = -0.964f; }, "-0.96" },
        { "trail below the scale", 38, [](MeterData& m) { m.truePeakMax = -30; }, "-30.00" },
        { "trail absent", 38, [](MeterData&) {}, "--.--" },
        // Over the -1 ceiling by less than rounding: never "-1.00", the ceiling itself.
        { "trail over by a hair", 38, [](MeterData& m) { m.truePeakMax = -0.997f; }, "-0.99" },
        { "river quiet short term", 39,
          [](MeterData& m)
          {
              m.shortTerm = -70;
              m.history.assign(2, event(-70, -70, -40));
          },
          "-70.0" },
        { "river absent", 39, [](MeterData& m) { m.history.assign(2, HistEvent {}); }, "--.-" },
        { "breath correlation", 40, [](MeterData& m) { m.correlation = -0.5f; }, "-0.50" },
        { "headroom to ceiling", 41,
          [](MeterData& m)
          {
              m.shortTerm = -10;
              m.truePeakHoldR = -3.2f;
          },
          "+2.2 dB" },
        { "headroom club ceiling", 41,
          [](MeterData& m)
          {
              m.targetIndex = 6;
              m.shortTerm = -8;
              m.truePeakHoldL = -1;
          },
          "+0.7 dB" },
        { "headroom silence", 41, [](MeterData&) {}, "--.- dB" },
        { "headroom over by a hair", 41,
          [](MeterData& m)
          {
              m.shortTerm = -10;
              m.truePeakHoldL = -0.97f;
          },
          "-0.03 dB" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Resetting first keeps readings from earlier cases out; a case with an empty setter
        // checks the text shown when a reading is absent.
        meters.reset();
        c.set(meters);
        auto v = createContent(c.id);
        ASSERT_NE(v, nullptr);
        Gfx& g = lirntest::builtGfx();
        Ctx ctx = context(g, kWhite, 1.0f / 60);
        v->draw(ctx);
        // The reference dynamic_cast throws, failing the case, if the content is not a VMeterBase;
        // label holds the last figure the visual formatted.
        EXPECT_STREQ(dynamic_cast<VMeterBase&>(*v).label, c.last);
    }
}
