/*
 * Renders frames of a probe-filled canvas and checks what each frame does with the canvas
 * settings. It covers where the tiles land for each layout, inset and scale, and the context each
 * content draws with: its inner rectangle, size factor, time step, palette and shared data. It
 * also checks the published hits, clipping, hairlines, the palette background under the vignette,
 * frame-time capping, the fps count and the rebuilding of contents after the GL context is lost.
 * Most tests step the shared headless session and read pixels back at chosen points. A few call
 * renderFrame directly with a window size and scale.
 */
#include "CanvasFixture.h"

#include "Palettes.h"

#include <cmath>

using lirntest::brightness;
using lirntest::CanvasTest;
using lirntest::kGlHeight;
using lirntest::kGlWidth;
using lirntest::pixelAt;

namespace
{
// An expected tile rectangle in window pixels.
struct Rect
{
    float x, y, w, h;
};
} // namespace

TEST_F(CanvasTest, TilesArePlacedBelowTheBarInTheLayoutsRectangles)
{
    const struct
    {
        const char* name;
        int layout, topInset;
        bool chromeHidden;
        double scale;
        std::vector<Rect> rects;
    } cases[] = {
        { "2 x 2 under the bar",
          9,
          34,
          false,
          1.0,
          { { 0, 34, 550, 323 },
            { 550, 34, 550, 323 },
            { 0, 357, 550, 323 },
            { 550, 357, 550, 323 } } },
        { "hidden chrome uses the full height",
          1,
          34,
          true,
          1.0,
          { { 0, 0, 550, 680 }, { 550, 0, 550, 680 } } },
        { "inset scales and rounds half away from zero",
          0,
          17,
          false,
          1.5,
          { { 0, 26, 1100, 654 } } },
        { "below the first layout clamps to it", -3, 0, false, 1.0, { { 0, 0, 1100, 680 } } },
        { "past the last layout clamps to it",
          25,
          0,
          false,
          1.0,
          { { 0, 0, 770, 680 },
            { 770, 0, 330, 680 / 3.0f },
            { 770, 680 / 3.0f, 330, 680 / 3.0f },
            { 770, 680 * 2 / 3.0f, 330, 680 / 3.0f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        canvas.layoutIndex = c.layout;
        canvas.topInset = c.topInset;
        canvas.chromeHidden = c.chromeHidden;
        canvas.renderFrame(kGlWidth, kGlHeight, c.scale, session->targetFramebuffer());
        EXPECT_EQ(canvas.renderScale.load(), c.scale);
        ASSERT_EQ(canvas.tileRects.size(), c.rects.size());
        for (size_t i = 0; i < c.rects.size(); ++i)
        {
            EXPECT_NEAR(canvas.tileRects[i].x, c.rects[i].x, 0.01f) << i;
            EXPECT_NEAR(canvas.tileRects[i].y, c.rects[i].y, 0.01f) << i;
            EXPECT_NEAR(canvas.tileRects[i].w, c.rects[i].w, 0.01f) << i;
            EXPECT_NEAR(canvas.tileRects[i].h, c.rects[i].h, 0.01f) << i;
        }
    }
}

TEST_F(CanvasTest, ContentsDrawInTheirInnerRectangleWithTheFrameSettings)
{
    // Id -1 leaves its tile empty, so three tiles draw.
    setTiles({ 4, 6, -1, 8 });
    canvas.speed = 2.0f;
    canvas.lineWeight = 1.5f;
    canvas.paletteIndex = 16;
    session->renderFrame(0.05);
    // A second frame is needed because the first always takes 1/60; this one runs 0.05 * speed 2 =
    // 0.1.
    session->renderFrame(0.05);
    ASSERT_EQ(log.tilesDrawn(), 3);
    const auto& ctx = *log.lastCtx[3];
    // Tile 3's rectangle is (550, 357, 550, 323); the inner rectangle drops one pixel on each
    // side.
    EXPECT_FLOAT_EQ(ctx.x, 551);
    EXPECT_FLOAT_EQ(ctx.y, 358);
    EXPECT_FLOAT_EQ(ctx.w, 548);
    EXPECT_FLOAT_EQ(ctx.h, 321);
    EXPECT_EQ(ctx.tile, 3);
    EXPECT_EQ(ctx.slot, 3);
    EXPECT_NEAR(ctx.ui, std::sqrt(548.0f * 321.0f) / 380.0f, 1e-5f);
    EXPECT_NEAR(ctx.dt, 0.1f, 1e-6f) << "frame time times speed";
    EXPECT_NEAR(ctx.time, canvas.clock, 1e-5);
    // Index 16 wraps to palette 2, in line with indices 4 and 18 sharing a background below.
    EXPECT_EQ(ctx.palette, &lirn::kPalettes[2]);
    EXPECT_FLOAT_EQ(ctx.lineWeight, 1.5f);
    EXPECT_EQ(ctx.features, &canvas.features);
    EXPECT_EQ(ctx.meters, &canvas.meterData);
    EXPECT_EQ(&canvas.meterData, &analysis->meters.data) << "borrowed from the source";
}

TEST_F(CanvasTest, SizeFactorIsClamped)
{
    setTiles({ 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    const struct
    {
        int layout, width, height;
        float ui;
    } cases[] = { { 9, 1100, 680, std::sqrt(548.0f * 321.0f) / 380.0f },
                  { 14, 400, 300, 0.7f },
                  { 0, 1500, 1400, 3.4f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        canvas.layoutIndex = c.layout;
        canvas.renderFrame(c.width, c.height, 1.0, session->targetFramebuffer());
        EXPECT_NEAR(log.lastCtx[0]->ui, c.ui, 1e-5f);
    }
}

TEST_F(CanvasTest, HitsArePublishedWithTheirTile)
{
    setTiles({ 4, -1, 6, -1 });
    session->renderFrame();
    {
        const juce::ScopedLock sl(canvas.lock);
        ASSERT_EQ(canvas.publishedHits.size(), 2u);
        EXPECT_EQ(canvas.publishedHits[0].tile, 0);
        EXPECT_EQ(canvas.publishedHits[1].tile, 2);
        // Action 7 and the corner (1, 358) come from the probe, which hits its inner rectangle's
        // corner with action 7.
        EXPECT_EQ(canvas.publishedHits[1].action, 7);
        EXPECT_FLOAT_EQ(canvas.publishedHits[1].x, 1);
        EXPECT_FLOAT_EQ(canvas.publishedHits[1].y, 358);
    }
    // With every tile empty no content draws, so the published list empties rather than keeping
    // the last frame's hits.
    setTiles({ -1 });
    session->renderFrame();
    const juce::ScopedLock sl(canvas.lock);
    EXPECT_TRUE(canvas.publishedHits.empty());
}

TEST_F(CanvasTest, EachTileIsClippedToItsInnerRectangle)
{
    log.fillTiles = true;
    canvas.glow = 0;
    setTiles({ 1, -1, -1, -1 });
    session->renderFrame();
    const auto frame = session->readFrame();
    // Points inside tile 0's inner rectangle must be white; 762 is 3 * 254, allowing one dither
    // step per channel.
    EXPECT_GE(brightness(pixelAt(frame, 300, 200)), 762); // dither: one step a channel
    EXPECT_GE(brightness(pixelAt(frame, 548, 200)), 762); // dither: one step a channel
    EXPECT_GE(brightness(pixelAt(frame, 300, 355)), 762); // dither: one step a channel
    // In order: the bar, the next tile, the row below, and x = 552, beyond the inner edge at 549.
    for (const auto& [x, y] : { std::pair { 300, 20 }, { 600, 200 }, { 300, 400 }, { 552, 200 } })
        EXPECT_LT(brightness(pixelAt(frame, x, y)), 100) << x << ", " << y;
}

TEST_F(CanvasTest, HairlinesSeparateTilesAndTheBar)
{
    canvas.glow = 0;
    setTiles({ -1, -1, -1, -1 });
    session->renderFrame();
    const auto frame = session->readFrame();
    const int background = brightness(pixelAt(frame, 540, 200));
    // A line centred on a pixel edge lands on one of the two pixels beside it.
    auto either = [&frame](int x0, int y0, int x1, int y1)
    { return std::max(brightness(pixelAt(frame, x0, y0)), brightness(pixelAt(frame, x1, y1))); };
    // The column hairline lies on the edge between x 549 and 550, and the row hairline between y
    // 356 and 357.
    EXPECT_GT(either(549, 200, 550, 200), background + 30) << "between columns";
    EXPECT_GT(either(300, 356, 300, 357), background + 30) << "between rows";
    EXPECT_GT(brightness(pixelAt(frame, 300, 33)), background + 30) << "under the bar";
    EXPECT_LT(brightness(pixelAt(frame, 549, 15)), background + 10) << "none inside the bar";
}

TEST_F(CanvasTest, PaletteIndicesWrap)
{
    const struct
    {
        int index;
        int r, g, b; // the palette's background at the centre
    } cases[] = { { 4, 0x0B, 0x06, 0x04 }, { 18, 0x0B, 0x06, 0x04 }, { 9, 0x04, 0x08, 0x0B } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        canvas.paletteIndex = c.index;
        session->renderFrame();
        const auto px = pixelAt(session->readFrame(), 275, 200);
        // The background is darkened by a vignette, 1 - 0.55 * (dx² + dy²). Here dx is 0.25 for x
        // = 275 of 1100, and dy is measured from the pixel centre 200.5 of 680, which gives k ≈
        // 0.942.
        const float k =
            1.0f - 0.55f * (0.25f * 0.25f + (200.5f / 680 - 0.5f) * (200.5f / 680 - 0.5f));
        // One step of rounding and one of dither.
        EXPECT_NEAR(px.r, c.r * k, 2.0f);
        EXPECT_NEAR(px.g, c.g * k, 2.0f);
        EXPECT_NEAR(px.b, c.b * k, 2.0f);
    }
}

TEST_F(CanvasTest, FrameTimeIsCappedAndScaledBySpeed)
{
    canvas.speed = 2.0f;
    const struct
    {
        double step, dt;
    } frames[] = {
        { 5.0, 1.0 / 60.0 }, { 0.02, 0.02 }, { 0.5, 0.1 }, { 0.1, 0.1 }, { 0.016, 0.016 }
    };
    double clock = 0.0;
    for (const auto& f : frames)
    {
        SCOPED_TRACE(f.step);
        session->renderFrame(f.step);
        EXPECT_NEAR(canvas.dt, f.dt, 1e-9) << "the first frame takes 1/60";
        clock += 2.0 * f.dt;
        EXPECT_NEAR(canvas.clock, clock, 1e-9);
    }
}

TEST_F(CanvasTest, FpsCountsTheFramesOfTheLastSecond)
{
    // Steps of 1/16 s add up exactly: 16 frames fall in each second after the first frame.
    for (int i = 0; i < 45; ++i)
        session->renderFrame(0.0625);
    // Forty-five steps of 1/16 s span 2.75 s, and each whole second after the first frame holds 16
    // of them.
    EXPECT_EQ(canvas.fps.load(), 16);
}

TEST_F(CanvasTest, ANewContextRecreatesEveryContent)
{
    setTiles({ 3, 5 });
    session->renderFrame();
    // Losing the context releases every content's GL objects and destroys it. Frames then leave
    // the clock alone until a new context arrives.
    canvas.openGLContextClosing();
    EXPECT_EQ(log.released[3], 1);
    EXPECT_EQ(log.destroyed[5], 1);
    EXPECT_FALSE(canvas.ready);
    const double clock = canvas.clock;
    session->renderFrame();
    EXPECT_EQ(canvas.clock, clock) << "no frames without GL resources";

    canvas.newOpenGLContextCreated();
    ASSERT_TRUE(canvas.ready);
    session->renderFrame();
    EXPECT_EQ(tileIds(), (std::vector<int> { 3, 5 }));
    EXPECT_EQ(log.created[3], 2);
    EXPECT_EQ(log.created[5], 2);
    // The new context rebuilds the same tile ids with fresh contents and restarts frame timing, so
    // the first dt is 1/60 again.
    EXPECT_NEAR(canvas.dt, 1.0 / 60.0, 1e-12) << "the clock restarts with the context";
}
