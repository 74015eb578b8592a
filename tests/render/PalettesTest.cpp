/*
 * Checks the palettes. Gradient lookup must clamp t, and a few table entries are fixed. The
 * rainbow palette follows a hue wheel, and palette indices wrap. Colours shown for readings never
 * look like an alarm, and left and right channel colours differ in hue and saturation.
 */
#include "Palettes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace lirn;

namespace
{
// Channel by channel; a tolerance of 0 demands exact equality.
void expectColour(RGB actual, RGB expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

// Hue in degrees and saturation, computed apart from the code under test.
std::pair<float, float> hueAndSaturation(RGB c)
{
    const float hi = std::max({ c.r, c.g, c.b }), lo = std::min({ c.r, c.g, c.b });
    // Hue from the opponent axes; e.g. red (1,0,0) gives atan2(0, 2) = 0°, green (0,1,0) gives
    // atan2(√3, −1) = 120°.
    const float hue = std::atan2(std::sqrt(3.0f) * (c.g - c.b), 2 * c.r - c.g - c.b);
    // HSV-style saturation (hi − lo) / hi; black returns 0 instead of dividing by zero.
    return { hue * 180.0f / 3.14159265f, hi > 0 ? (hi - lo) / hi : 0.0f };
}
} // namespace

TEST(Palettes, GradientStopsAndClamping)
{
    for (const auto& p : kPalettes)
    {
        SCOPED_TRACE(p.name);
        const RGB start = colourAt(p, 0.0f), end = colourAt(p, 1.0f);
        // t below 0 or above 1 clamps exactly to the end colours.
        expectColour(colourAt(p, -3.0f), start, 0.0f);
        expectColour(colourAt(p, 7.0f), end, 0.0f);
        // Rainbow palettes have no three stops to check; HueWheel covers them.
        if (p.rainbow)
            continue;
        // A plain palette is a three-stop gradient: c1 at 0, c2 at 0.5, c3 at 1, linear between
        // them.
        expectColour(start, p.c1, 0.0f);
        expectColour(colourAt(p, 0.5f), p.c2, 0.0f);
        expectColour(end, p.c3);
        // A quarter of the way is the midpoint of c1 and c2.
        expectColour(colourAt(p, 0.25f),
                     { (p.c1.r + p.c2.r) / 2, (p.c1.g + p.c2.g) / 2, (p.c1.b + p.c2.b) / 2 });
    }
}

TEST(Palettes, TableBytes)
{
    EXPECT_STREQ(kPalettes[0].name, "candy");
    expectColour(kPalettes[0].c1, { 220 / 255.0f, 208 / 255.0f, 1.0f }, 0.0f);
    EXPECT_STREQ(kPalettes[13].name, "aurora");
    EXPECT_TRUE(kPalettes[13].rainbow);
    expectColour(kPalettes[13].bg, { 6 / 255.0f, 6 / 255.0f, 10 / 255.0f }, 0.0f);
    // Palette 13 is the only rainbow among indices 0 to 13.
    for (int i = 0; i < 13; ++i)
        EXPECT_FALSE(kPalettes[i].rainbow) << i;
}

TEST(Palettes, HueWheel)
{
    const Palette& aurora = kPalettes[13];
    expectColour(colourAt(aurora, 0.0f), { 1.0f, 0.4544f, 0.38f });
    expectColour(colourAt(aurora, 0.2f), { 0.96528f, 1.0f, 0.38f });
    expectColour(colourAt(aurora, 0.5f), { 0.38f, 1.0f, 0.6652f });
    expectColour(colourAt(aurora, 1.0f), { 0.876f, 0.38f, 1.0f });
}

TEST(Palettes, AnyIndexSelectsAPalette)
{
    // Indices wrap by 14 in both directions: 14 and 28 give 0, and −1 gives 13.
    EXPECT_EQ(&paletteAt(14), &kPalettes[0]);
    EXPECT_EQ(&paletteAt(28), &kPalettes[0]);
    EXPECT_EQ(&paletteAt(15), &kPalettes[1]);
    EXPECT_EQ(&paletteAt(-1), &kPalettes[13]);
}

TEST(Palettes, OnlyAlarmsAreRedAndChannelsDifferInHue)
{
    const struct
    {
        RGB c;
        bool alarm;
    } colours[] = {
        { { 1.0f, 0.33f, 0.33f }, true },   // the meters' danger
        { kPalettes[6].c2, true },          // ruby's red
        { kPalettes[4].c2, true },          // cinder's orange
        { kPalettes[0].c3, false },         // candy's pale pink
        { kPalettes[5].c2, false },         // honey's yellow
        { kPalettes[11].c2, false },        // neon's magenta
        { { 0.88f, 0.88f, 0.92f }, false }, // text
    };
    for (const auto& c : colours)
        EXPECT_EQ(readsAsAlarm(c.c), c.alarm) << c.c.r << " " << c.c.g << " " << c.c.b;

    for (const auto& p : kPalettes)
    {
        SCOPED_TRACE(p.name);
        for (int i = 0; i <= 20; ++i)
        {
            const float t = static_cast<float>(i) / 20.0f;
            const RGB shown = readingColour(p, t);
            EXPECT_FALSE(readsAsAlarm(shown)) << t;
            // Where the gradient colour is not alarming, readingColour must return it unchanged,
            // bit for bit.
            if (! readsAsAlarm(colourAt(p, t)))
                expectColour(shown, colourAt(p, t), 0.0f);
        }
        // Left and right part by hue, not by brightness alone, and neither is near grey.
        const ChannelColours lr = channelColours(p);
        const auto [hueL, satL] = hueAndSaturation(lr.left);
        const auto [hueR, satR] = hueAndSaturation(lr.right);
        // remainder to 360 measures the shorter way round the wheel; e.g. 350° and 10° differ by
        // 20°, not 340°.
        EXPECT_GE(std::fabs(std::remainder(hueL - hueR, 360.0f)), 45.0f);
        EXPECT_GE(std::min(satL, satR), 0.44f);
    }
}
