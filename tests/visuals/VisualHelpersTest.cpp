// The framework pieces that several visuals share: histories, band sampling, automatic gain and
// the 3-D view.
#include "Alarm.h"
#include "AutoGain.h"
#include "BandSampling.h"
#include "History.h"
#include "Projection.h"
#include "TraceVisuals.h"
#include "VisualBase.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lirn;

TEST(History, KeepsItsCapAndDropsFromTheOtherEnd)
{
    History<int, 4> front, back;
    for (int v = 1; v <= 6; ++v)
    {
        front.pushFront() = v;
        back.pushBack() = v;
        EXPECT_EQ(front.size(), std::min(v, 4));
        EXPECT_EQ(back.size(), std::min(v, 4));
    }
    // Newest first when pushed at the front, oldest first when pushed at the back.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(front[i], 6 - i) << i;
        EXPECT_EQ(back[i], 3 + i) << i;
    }
    EXPECT_EQ(back.front(), 3);
    EXPECT_EQ(back.back(), 6);
    back.popFront();
    EXPECT_EQ(back.size(), 3);
    EXPECT_EQ(back.front(), 4);
    back.clear();
    EXPECT_TRUE(back.empty());
    back.pushBack() = 9;
    EXPECT_EQ(back.front(), 9);
}

TEST(BandSampling, InterpolatesBetweenBandsAndClampsTheEnds)
{
    float bands[96];
    for (int k = 0; k < 96; ++k)
        bands[k] = static_cast<float>(k);
    const struct
    {
        float s, expected;
    } cases[] = { { 0.0f, 0.0f },  { 1.0f, 95.0f }, { -0.3f, 0.0f },
                  { 1.7f, 95.0f }, { 0.5f, 47.5f }, { 10.3f / 95.0f, 10.3f } };
    for (const auto& c : cases)
        EXPECT_NEAR(bandAt(bands, c.s), c.expected, 1e-4f) << c.s;

    EXPECT_FLOAT_EQ(bandMean(bands, 0, 13), 6.0f);
    EXPECT_FLOAT_EQ(bandMean(bands, 82, 96), 88.5f);
    EXPECT_EQ(bandMean(bands, 5, 5), 0.0f);
}

TEST(AutoGain, FollowsReachOverPeakWithinItsLimits)
{
    const AutoGain rule { 0.8f, 0.8f, 8.0f, 0.02f, 2.0f };
    EXPECT_FLOAT_EQ(rule.target(0.4f), 2.0f);
    EXPECT_FLOAT_EQ(rule.target(0.0f), 8.0f) << "silence: the floor caps the gain";
    EXPECT_FLOAT_EQ(rule.target(5.0f), 0.8f);

    float gain = 2.0f;
    rule.follow(gain, 0.1f, 0.25f); // halfway toward 8
    EXPECT_FLOAT_EQ(gain, 5.0f);
    rule.follow(gain, 0.1f, 2.0f); // a step longer than 1/rate lands on the target
    EXPECT_FLOAT_EQ(gain, 8.0f);
    rule.follow(gain, 0.1f, 0.0f);
    EXPECT_FLOAT_EQ(gain, 8.0f) << "no time, no change";
    rule.follow(gain, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(gain, 1.6f) << "a louder peak lowers the gain at once";

    const float samples[] = { 0.1f, -0.7f, 0.3f };
    EXPECT_FLOAT_EQ(largestMagnitude(samples, 3), 0.7f);
    EXPECT_EQ(largestMagnitude(samples, 0), 0.0f);
}

TEST(Camera, TurnsTipsAndDividesByDepth)
{
    Camera cam;
    cam.cx = 100;
    cam.cy = 50;
    cam.focal = 320;
    // Straight on: only the perspective divide.
    P2 p = cam.project(1.0f, -0.5f, 0.8f);
    EXPECT_NEAR(p.x, 100 + 320 / 4.0f, 1e-3f);
    EXPECT_NEAR(p.y, 50 - 0.5f * 320 / 4.0f, 1e-3f);

    // A quarter turn of yaw carries x into depth; a tip of pitch carries depth into y.
    cam.setYaw(1.5707963f);
    p = cam.project(0.8f, 0.0f, 0.0f);
    EXPECT_NEAR(p.x, 100, 1e-3f);
    EXPECT_NEAR(p.y, 50, 1e-3f);
    cam.setYaw(0.0f);
    cam.pitchSin = 0.6f;
    cam.pitchCos = 0.8f;
    p = cam.project(0.0f, 1.0f, 1.0f);
    // y' = 0.8 + 0.6 = 1.4; depth 3.2 - 0.6 + 0.8 = 3.4.
    EXPECT_NEAR(p.y, 50 + 1.4f * 320 / 3.4f, 1e-3f);
}

TEST(Clock, PhasesAdvanceByTheirRateAfterThirtyDaysAsAtTheStart)
{
    constexpr double kThirtyDays = 30.0 * 24 * 3600, kFrame = 1.0 / 60;
    for (const double rate : { 0.05, 0.15, 0.8, 2.5, 12.0, -0.15 })
    {
        SCOPED_TRACE(rate);
        // At the start the angle is the plain product, as before the clock was a double.
        EXPECT_FLOAT_EQ(clockAngle(rate, 0.2), static_cast<float>(rate * 0.2));
        const float before = clockAngle(rate, kThirtyDays);
        const float after = clockAngle(rate, kThirtyDays + kFrame);
        EXPECT_LE(std::fabs(after), 3.1415927f);
        EXPECT_NEAR(std::remainder(after - before, 6.2831853), rate * kFrame, 1e-5);
    }
    // Summed phases stay within a period and keep taking steps far smaller than a float of
    // thirty days' worth could.
    float phase = static_cast<float>(0.9 * kThirtyDays);
    phase = advancePhase(phase, 0.0f);
    for (int frame = 0; frame < 600; ++frame)
    {
        const float next = advancePhase(phase, 0.002f);
        ASSERT_LT(std::fabs(next), kTwoPi);
        ASSERT_NEAR(std::remainder(next - phase, kTwoPi), 0.002f, 1e-5f) << frame;
        phase = next;
    }
}

TEST(PaletteColours, AlarmsStandApartInEveryPalette)
{
    auto apart = [](RGB a, RGB b)
    { return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b); };
    for (const Palette& p : kPalettes)
    {
        SCOPED_TRACE(p.name);
        // Over is far from the colours the normal readings take, 0.55 to 0.95.
        const RGB alarm = alarmColour(p);
        EXPECT_GT(apart(alarm, colourAt(p, 0.9f)), 0.3f);
        EXPECT_GT(apart(alarm, colourAt(p, 0.95f)), 0.3f);
        EXPECT_GT(apart(alarm, colourAt(p, 0.55f)), 0.2f);
    }
}

TEST(SpiralRadius, KeepsTheInnerArmsAndEasesTheOuterOnesInsideTheTile)
{
    EXPECT_FLOAT_EQ(spiralRadius(0.2f), 0.2f);
    EXPECT_FLOAT_EQ(spiralRadius(0.4f), 0.4f);
    float previous = 0.4f;
    for (float r = 0.41f; r <= 0.46f * 1.32f; r += 0.01f)
    {
        EXPECT_GT(spiralRadius(r), previous) << r;
        EXPECT_LT(spiralRadius(r), 0.49f) << r;
        previous = spiralRadius(r);
    }
}
