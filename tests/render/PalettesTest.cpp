#include "Palettes.h"

#include <gtest/gtest.h>

using namespace lirn;

namespace
{
void expectColour(RGB actual, RGB expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}
} // namespace

TEST(Palettes, GradientStopsAndClamping)
{
    for (const auto& p : kPalettes)
    {
        SCOPED_TRACE(p.name);
        const RGB start = colourAt(p, 0.0f), end = colourAt(p, 1.0f);
        expectColour(colourAt(p, -3.0f), start, 0.0f);
        expectColour(colourAt(p, 7.0f), end, 0.0f);
        if (p.rainbow)
            continue;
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
    EXPECT_EQ(&paletteAt(14), &kPalettes[0]);
    EXPECT_EQ(&paletteAt(28), &kPalettes[0]);
    EXPECT_EQ(&paletteAt(15), &kPalettes[1]);
    EXPECT_EQ(&paletteAt(-1), &kPalettes[13]);
}
