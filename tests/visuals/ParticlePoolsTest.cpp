// Particle pools: births follow kicks and onsets, never silence, and every pool keeps its cap,
// also with the clock standing still while the hits keep coming.
#include "DrumScript.h"
#include "GeometricVisuals.h"
#include "OrganicVisuals.h"
#include "ParticleVisuals.h"
#include "VisualHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace lirn;
using namespace lirntest;

namespace
{
// Gives each test one harness whose features the test writes directly between frames; SetUp stops
// the test when no GL session exists.
class ParticlePools : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(glSession(), nullptr); }

    /** One frame of each visual of `vs` at a clock of 60 frames/s times `speed`. */
    template <typename... V> void draw(float speed, V&... vs)
    {
        // A frame moves h.time on, so each visual in the pack is drawn from the same starting
        // clock; without the reset, later visuals would see a later time. A speed of 0 gives dt 0.
        const float t = h.time;
        ((h.time = t, h.frame(vs, speed / 60)), ...);
    }

    VisualHarness h;
    Features& features = h.features;
};
} // namespace

TEST(ParticlePool, SkipsBirthsWhenFullAndKeepsTheSurvivorsInOrder)
{
    // A pool of four takes 1 to 4 and refuses 5 and 6; removing the odd values keeps 2 and 4 in
    // their order, and 7 then goes after them.
    ParticlePool<int, 4> pool;
    for (int v = 1; v <= 6; ++v)
        EXPECT_EQ(pool.spawn(v), v <= 4) << v;
    pool.removeIf([](int v) { return v % 2 == 1; });
    pool.spawn(7);
    EXPECT_EQ(std::vector<int>(pool.begin(), pool.end()), (std::vector<int> { 2, 4, 7 }));
}

TEST_F(ParticlePools, SilenceBearsNothing)
{
    V_Rain shower;
    V_Comet streak;
    V_Pulse pulse;
    for (int frame = 0; frame < 300; ++frame)
    {
        draw(1, shower, streak, pulse);
    }
    EXPECT_EQ(shower.drops.size(), 0);
    EXPECT_EQ(streak.sparks.size(), 0);
    EXPECT_EQ(pulse.waves.size(), 0);
    // With no input the comet still advances: 300 frames are 5 s, and 5 × 0.9 = 4.5, less 1%
    // slack.
    EXPECT_GT(streak.phase, 0.9f * 300 / 60 * 0.99f) << "the comet keeps its idle pace";
}

TEST_F(ParticlePools, OnsetsEmitOnTheirRisingEdgeOnly)
{
    V_Comet streak;
    V_Pulse pulse;
    // A held hit and a held kick fire only on the first frame, so five frames give one spark burst
    // and one wave from each, the kick's first.
    features.hit = 1.0f; // held above 0.9 for several frames
    features.kick = 1.0f;
    for (int frame = 0; frame < 5; ++frame)
    {
        draw(1, streak, pulse);
    }
    EXPECT_EQ(streak.sparks.size(), V_Comet::kSparksPerHit);
    ASSERT_EQ(pulse.waves.size(), 2);
    EXPECT_FLOAT_EQ(pulse.waves.begin()[0].thickness, 3.0f); // the kick's
    EXPECT_FLOAT_EQ(pulse.waves.begin()[1].thickness, 1.2f); // the hit's
}

TEST_F(ParticlePools, CapsHoldUnderALongLoudSignal)
{
    V_Rain shower;
    V_Comet streak;
    V_Pulse pulse;
    V_Tunnel vortex;
    int most[4] = {};
    // 3000 frames are 50 s of drums with every raw band and the energy at full.
    for (int frame = 0; frame < 3000; ++frame)
    {
        drumFrame(features, frame);
        std::fill(std::begin(features.bandRaw), std::end(features.bandRaw), 1.0f);
        features.energy = 1.0f;
        draw(1, shower, streak, pulse, vortex);
        const int sizes[4] = { shower.drops.size(), streak.sparks.size(), pulse.waves.size(),
                               vortex.rings.size() };
        for (int k = 0; k < 4; ++k)
            most[k] = std::max(most[k], sizes[k]);
    }
    EXPECT_EQ(most[0], 900) << "shower fills up to its cap";
    EXPECT_GT(most[1], 0);
    EXPECT_LE(most[1], 200);
    EXPECT_GT(most[2], 0);
    EXPECT_LE(most[2], 14);
    EXPECT_GT(most[3], 10);
    EXPECT_LT(most[3], decltype(vortex.rings)::kCapacity) << "no ring ever skipped at speed 1";
}

// With the clock standing still sparks and waves never expire, while every hit still fires.
TEST_F(ParticlePools, AtSpeedZeroHitsFillThePoolsAndStopThere)
{
    // With dt 0 nothing ages, so sparks keep life 1 and waves stay at their birth radius of 0.04
    // of the tile height, while new hits fill the pools to 200 and 14 and no further.
    V_Comet streak;
    V_Pulse pulse;
    for (int frame = 0; frame < 2000; ++frame)
    {
        features.hit = frame % 2 == 0 ? 1.0f : 0.0f;
        features.kick = frame % 6 == 0 ? 1.0f : 0.0f;
        draw(0, streak, pulse);
    }
    EXPECT_EQ(streak.sparks.size(), 200);
    EXPECT_EQ(pulse.waves.size(), 14);
    for (const auto& s : streak.sparks)
        EXPECT_FLOAT_EQ(s.life, 1.0f);
    for (const auto& w : pulse.waves)
        EXPECT_FLOAT_EQ(w.radius, 0.04f * h.h) << "frozen in place";
}
