/*
 * Renders through a live GL session to check the scene pipeline. beginScene sizes the scene and
 * two bloom framebuffers, primitives fill the batch, and endScene composites background, vignette,
 * stars, bloom and dither onto the session's target, which readFrame returns as an image.
 * composite() wraps that sequence for most tests, and litPixels counts pixels brighter than a
 * threshold. The last test checks the CPU path against GL: prepareComposite and compositePass
 * draw, and readComposite gathers the inputs. softCompositeFilm, run once whole and once through
 * RowSplit, must then match the GL planes within a few steps.
 */
#include "FilmPlanes.h"
#include "GlSession.h"
#include "RowSplit.h"
#include "SoftComposite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

using lirn::Gfx;
using namespace juce::gl;
using lirn::Palette;
using lirn::RGB;
using lirntest::brightness;
using lirntest::kGlHeight;
using lirntest::kGlWidth;
using lirntest::pixelAt;

namespace
{
constexpr RGB kWhite { 1, 1, 1 };
// The fifth field is the background colour (the vignette test reads it back), so with this palette
// only drawn shapes, stars and bloom light pixels.
const Palette kBlack { "black", {}, {}, {}, { 0, 0, 0 }, false };

// Draws into a fresh scene and composites it onto the session's target.
juce::Image composite(const std::function<void(Gfx&)>& draw, const Palette& p, float glow,
                      float stars, float time = 0)
{
    // Without a session this returns an empty image, and each caller's isValid assertion fails
    // instead of reading pixels.
    auto* session = lirntest::glSession();
    if (session == nullptr)
        return {};
    Gfx& g = lirntest::builtGfx();
    // Each call begins its own scene at the fixed test size before drawing.
    g.beginScene(kGlWidth, kGlHeight);
    draw(g);
    // endScene takes time before stars, the reverse of composite's own parameter order.
    g.endScene(p, glow, time, stars, session->targetFramebuffer(), kGlWidth, kGlHeight);
    return session->readFrame();
}

int litPixels(const juce::Image& frame, int threshold)
{
    int lit = 0;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
            lit += brightness(pixelAt(frame, x, y)) > threshold ? 1 : 0;
    return lit;
}
} // namespace

TEST(GfxScene, BloomFramebuffersAreAQuarterButNeverBelowFour)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    Gfx& g = lirntest::builtGfx();
    // Expected bloom size is a quarter rounded down, raised to 4: 19 × 21 gives 4 × 5, and 12 × 12
    // gives 3 raised to 4.
    const struct
    {
        int w, h, bw, bh;
    } cases[] = {
        { 100, 60, 25, 15 }, { 12, 12, 4, 4 }, { 19, 21, 4, 5 }, { 1100, 680, 275, 170 }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        g.beginScene(c.w, c.h);
        EXPECT_EQ(g.scene.getWidth(), c.w);
        EXPECT_EQ(g.scene.getHeight(), c.h);
        for (auto* bloom : { &g.bloomA, &g.bloomB })
        {
            EXPECT_EQ(bloom->getWidth(), c.bw);
            EXPECT_EQ(bloom->getHeight(), c.bh);
        }
        // The view size follows the scene size passed to beginScene.
        EXPECT_EQ(g.viewW, c.w);
        EXPECT_EQ(g.viewH, c.h);
    }
}

TEST(GfxScene, BackgroundIsVignettedTowardsTheCorners)
{
    const Palette warm { "warm", {}, {}, {}, { 0.8f, 0.6f, 0.4f }, false };
    const auto frame = composite([](Gfx&) {}, warm, 1.05f, 0);
    ASSERT_TRUE(frame.isValid());
    const struct
    {
        int x, y;
    } points[] = { { 550, 340 }, { 0, 0 },   { kGlWidth - 1, kGlHeight - 1 },
                   { 0, 340 },   { 550, 0 }, { 275, 170 } };
    for (const auto& p : points)
    {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        // Pixel centre as an offset from the middle, in -0.5 to 0.5. At a corner both are nearly
        // -0.5, so k ≈ 1 - 0.55 × 0.5 = 0.725 and red ≈ 148, against about 204 at the centre:
        // hence the 40-step gap checked below.
        const float qx = (p.x + 0.5f) / kGlWidth - 0.5f, qy = (p.y + 0.5f) / kGlHeight - 0.5f;
        const float k = 1.0f - 0.55f * (qx * qx + qy * qy);
        const auto px = pixelAt(frame, p.x, p.y);
        // A step and a half covers rounding plus one dither step.
        EXPECT_NEAR(px.r, 0.8f * k * 255, 1.5f);
        EXPECT_NEAR(px.g, 0.6f * k * 255, 1.5f);
        EXPECT_NEAR(px.b, 0.4f * k * 255, 1.5f);
    }
    EXPECT_LT(pixelAt(frame, 0, 0).r + 40, pixelAt(frame, 550, 340).r);
}

TEST(GfxScene, StarsOnlyWhenStarsArePositive)
{
    for (const float stars : { 0.0f, 1.0f })
    {
        SCOPED_TRACE(stars);
        // Same time each pass; with stars at 0 no pixel of the black background may pass 30.
        const auto frame = composite([](Gfx&) {}, kBlack, 1.05f, stars, 1.7f);
        ASSERT_TRUE(frame.isValid());
        const int lit = litPixels(frame, 30);
        if (stars > 0)
        {
            EXPECT_GT(lit, 20);
            EXPECT_LT(lit, kGlWidth * kGlHeight / 100) << "about 2.5% of cells hold a star";
        }
        else
            EXPECT_EQ(lit, 0);
    }
}

TEST(GfxScene, StarsTwinkleInPlaceFromFrameToFrame)
{
    const auto first = composite([](Gfx&) {}, kBlack, 1.05f, 1.0f, 1.7f);
    ASSERT_TRUE(first.isValid());
    // The same time twice must give identical frames, so star placement and twinkle depend only on
    // time; 2.9 is a later moment.
    const auto again = composite([](Gfx&) {}, kBlack, 1.05f, 1.0f, 1.7f);
    const auto later = composite([](Gfx&) {}, kBlack, 1.05f, 1.0f, 2.9f);
    int changed = 0, strayed = 0;
    for (int y = 0; y < kGlHeight; ++y)
        for (int x = 0; x < kGlWidth; ++x)
        {
            ASSERT_EQ(brightness(pixelAt(first, x, y)), brightness(pixelAt(again, x, y)));
            const int now = brightness(pixelAt(later, x, y));
            changed += now != brightness(pixelAt(first, x, y)) ? 1 : 0;
            // A star dims to a tenth at most, so where one shines later one glowed before.
            strayed += now > 30 && brightness(pixelAt(first, x, y)) <= 5 ? 1 : 0;
        }
    // More than 20 changed pixels show twinkling. No strayed pixel shows that no star appeared
    // where the earlier frame was dark.
    EXPECT_GT(changed, 20);
    EXPECT_EQ(strayed, 0);
}

TEST(GfxScene, GlowZeroAddsNoBloom)
{
    // Covers x 500 to 600 and y 290 to 390; the probes are its centre (550, 340) and a point six
    // pixels left of its edge.
    const auto square = [](Gfx& g) { g.rect(500, 290, 100, 100, kWhite, 1); };
    const auto dark = composite(square, kBlack, 0, 0);
    const auto glowing = composite(square, kBlack, 1.05f, 0);
    ASSERT_TRUE(dark.isValid());
    // 762 is white less one dither step in each channel; near black, 3 allows the same.
    EXPECT_GE(brightness(pixelAt(dark, 550, 340)), 762);    // dither: one step a channel
    EXPECT_GE(brightness(pixelAt(glowing, 550, 340)), 762); // dither: one step a channel
    EXPECT_LE(brightness(pixelAt(dark, 494, 340)), 3);      // dither: one step a channel
    // With glow 1.05 the bloom lights pixels the square does not cover; with glow 0 they stay
    // dark.
    EXPECT_GT(brightness(pixelAt(glowing, 494, 340)), 30) << "bloom spreads past the edge";
}

TEST(GfxScene, PrimitivesCoverTheirPixels)
{
    const struct
    {
        const char* name;
        std::function<void(Gfx&)> draw;
        int inX, inY, outX, outY;
    } cases[] = {
        { "rect", [](Gfx& g) { g.rect(100, 100, 50, 30, kWhite, 1); }, 125, 115, 160, 115 },
        { "rect is not flipped", [](Gfx& g) { g.rect(100, 100, 50, 30, kWhite, 1); }, 125, 105, 125,
          kGlHeight - 115 },
        { "dot", [](Gfx& g) { g.dot(300, 200, 10, kWhite, 1); }, 300, 200, 315, 200 },
        { "disc", [](Gfx& g) { g.disc(500, 200, 20, kWhite, 1, 16); }, 500, 200, 500, 225 },
        { "line",
          [](Gfx& g)
          {
              const float pts[] = { 100, 400, 300, 400 };
              const float cols[] = { 1, 1, 1, 1, 1, 1, 1, 1 };
              g.lineC(pts, cols, 2, 6, false);
          },
          200, 400, 200, 410 },
        { "fill under",
          [](Gfx& g)
          {
              const float pts[] = { 400, 450, 600, 450 };
              g.fillUnder(pts, 2, 500, kWhite, 1, 1);
          },
          500, 475, 500, 440 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto frame = composite(c.draw, kBlack, 0, 0);
        ASSERT_TRUE(frame.isValid());
        EXPECT_GT(brightness(pixelAt(frame, c.inX, c.inY)), 700);
        EXPECT_LE(brightness(pixelAt(frame, c.outX, c.outY)), 3); // dither: one step a channel
    }
}

TEST(GfxScene, AdditiveRangesAddWhereNormalOnesCover)
{
    for (const bool additive : { false, true })
    {
        SCOPED_TRACE(additive);
        const auto frame = composite(
            [additive](Gfx& g)
            {
                // Set before both rects, so they land in one range carrying the same flag.
                g.setAdditive(additive);
                // The rects overlap from x 120 to 140: 130 lies in both, 110 in the first only,
                // where half-alpha red over black gives 128.
                g.rect(100, 100, 40, 40, { 1, 0, 0 }, 0.5f);
                g.rect(120, 100, 40, 40, { 1, 0, 0 }, 0.5f);
            },
            kBlack, 0, 0);
        ASSERT_TRUE(frame.isValid());
        // Over: 0.5 + 0.5 x (1 - 0.5) = 0.75; added: 1.0.
        EXPECT_NEAR(pixelAt(frame, 130, 120).r, additive ? 255 : 191, 2);
        EXPECT_NEAR(pixelAt(frame, 110, 120).r, 128, 2);
    }
}

TEST(GfxScene, TheSoftwareCompositeIsTheGlCompositeToAStep)
{
    auto* session = lirntest::glSession();
    ASSERT_NE(session, nullptr);
    Gfx& g = lirntest::builtGfx();
    // Translucent and opaque shapes, a gradient, bright lines for the bloom and text, over a
    // palette with a lit background, with stars, in two dither patterns; the CPU's composite
    // reads the CPU's bloom.
    const auto draw = [](Gfx& gfx)
    {
        // The false final flag gives a gradient that differs from the vertical one in the batch
        // tests, adding a second direction to compare.
        gfx.rectGrad(40, 40, 500, 300, { 0.9f, 0.2f, 0.5f }, 0.2f, { 0.1f, 0.6f, 1.0f }, 0.9f,
                     false);
        gfx.rect(600, 100, 300, 200, kWhite, 1);
        gfx.rect(650, 380, 200, 120, { 0.3f, 0.9f, 0.2f }, 0.45f);
        const float line[] = { 50, 600, 400, 420, 700, 650, 1050, 380 };
        const float colours[] = { 1, 1, 0.6f, 1, 1, 0.3f, 0.2f, 1, 0.5f, 1, 1, 1, 1, 1, 1, 1 };
        gfx.lineC(line, colours, 4, 6, false);
        gfx.text("-14.0 LUFS", 80, 460, 40, kWhite, 1, 0, 0, 0);
    };
    // A palette with a lit background, so the vignette and background enter the comparison too.
    const auto& palette = lirn::paletteAt(3);
    for (const float pattern : { 0.0f, 5.0f })
    {
        SCOPED_TRACE(pattern);
        // Two seeds give two dither patterns. The seed is reset to 0 at the end so later tests
        // start from the default.
        g.ditherSeed = pattern;
        g.beginScene(kGlWidth, kGlHeight);
        draw(g);
        // Returns false when the composite cannot be prepared, which ends this case.
        ASSERT_TRUE(g.prepareComposite(2.3f, 1.0f, kGlWidth, kGlHeight));
        g.compositePass(palette, 1.05f, 1.0f, session->targetFramebuffer(),
                        { 0, 0, kGlWidth, kGlHeight });
        std::vector<unsigned char> gl(static_cast<size_t>(kGlWidth) * kGlHeight * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, session->targetFramebuffer());
        // Reads the GL composite in the BGRA byte layout that planesFromBgra turns into the
        // expected luma and chroma planes.
        glReadPixels(0, 0, kGlWidth, kGlHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, gl.data());
        lirn::FilmPlanes expected, soft, split;
        for (auto* planes : { &expected, &soft, &split })
            planes->resize(kGlWidth, kGlHeight);
        lirn::planesFromBgra(gl.data(), expected);
        // Reads bloomA back as RGBA bytes so it can be compared byte by byte with the CPU's
        // inputs.bloom.
        const int bw = g.bloomA.getWidth(), bh = g.bloomA.getHeight();
        std::vector<unsigned char> glBloom(static_cast<size_t>(bw) * bh * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, g.bloomA.getFrameBufferID());
        glReadPixels(0, 0, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE, glBloom.data());
        const auto inputs = g.readComposite(palette, 1.05f, 1.0f);
        int bloomWorst = 0, bloomLit = 0;
        for (size_t i = 0; i < glBloom.size(); ++i)
        {
            // Worst byte difference over every channel, alpha included. Colour bytes above 60 are
            // counted so an empty bloom cannot pass.
            bloomWorst = std::max(bloomWorst, std::abs(int(glBloom[i]) - int(inputs.bloom[i])));
            bloomLit += i % 4 != 3 && glBloom[i] > 60 ? 1 : 0;
        }
        EXPECT_LE(bloomWorst, 2) << "the CPU's bloom is the GL passes' bloom";
        EXPECT_GT(bloomLit, 1000);

        // The same row range, 0 to kGlHeight / 2, is composited once in one call and once through
        // RowSplit's chunks. Equal planes show the chunk edges leave no seam.
        lirn::softCompositeFilm(inputs, soft, 0, kGlHeight / 2);
        lirn::RowSplit rows;
        rows.run(kGlHeight / 2,
                 [&](int first, int end) { lirn::softCompositeFilm(inputs, split, first, end); });
        EXPECT_EQ(soft.luma, split.luma) << "the halves join without a seam";
        EXPECT_EQ(soft.chroma, split.chroma);

        // Compares the CPU planes with the GL planes, luma first, then chroma.
        for (const auto& [ours, theirs] : { std::pair { &soft.luma, &expected.luma },
                                            std::pair { &soft.chroma, &expected.chroma } })
        {
            int worst = 0, differing = 0, lit = 0;
            for (size_t i = 0; i < ours->size(); ++i)
            {
                const int d = std::abs(int((*ours)[i]) - int((*theirs)[i]));
                worst = std::max(worst, d);
                differing += d > 1 ? 1 : 0;
                lit += (*theirs)[i] > 200 ? 1 : 0;
            }
            // Rounding and the filters' weights leave some values a step apart, few more: the
            // bloom's steps, scaled by the glow, add to the composite's.
            EXPECT_LE(worst, 3);
            // Values more than one step apart must stay under 1% of the plane.
            EXPECT_LT(differing, static_cast<int>(ours->size() / 100));
            if (ours == &soft.luma)
            {
                // Over 30000 luma values above 200 show the shapes and text actually reached the
                // plane.
                EXPECT_GT(lit, 30000) << "the scene was drawn";
            }
        }
    }
    // Rebinds the default framebuffer and restores the seed so no later test inherits this state.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    g.ditherSeed = 0;
}
