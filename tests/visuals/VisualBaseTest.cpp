/*
 * Checks the shared pieces every visual builds on: the per-object random generator, polyline and
 * circle strokes, rate-based smoothing, the additive blend switch, and the registry that maps
 * content ids to names and fresh visuals. Bare reaches the VBase helpers without drawing anything
 * of its own. Tests that write into builtGfx first require a GL session.
 */
#include "Contents.h"
#include "GlSession.h"
#include "MeterVisuals.h"
#include "ParticleVisuals.h"
#include "VisualRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>

using namespace lirn;

namespace
{
// A visual that draws nothing, to reach the base helpers.
class Bare final : public VBase
{
public:
    void draw(Ctx&) override {}
};
} // namespace

// Each rnd call steps the seed and returns its top 24 bits over 2^24, so values lie in [0, 1); two
// objects start from the same seed and give the same sequence.
TEST(VisualBase, RandomSequenceStartsFromTheSeedAndRepeatsPerObject)
{
    Bare a, b;
    EXPECT_EQ(a.seed, 22695477u);
    const uint32_t seeds[] = { 3965389328u, 2124469807u, 2861010370u, 3216929337u };
    for (uint32_t s : seeds)
    {
        const float v = a.rnd();
        EXPECT_EQ(a.seed, s);
        EXPECT_FLOAT_EQ(v, static_cast<float>(s >> 8) / 16777216.0f);
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
        EXPECT_EQ(b.rnd(), v); // each object has its own generator
    }
}

// A single point strokes nothing, open or closed; two points make one segment, drawn as one quad
// of six vertices, and cols then holds four floats per point.
TEST(VisualBase, PolylineNeedsTwoPoints)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    Gfx& g = lirntest::builtGfx();
    Bare v;
    v.add(10, 10);
    v.addC({ 1, 1, 1 }, 1);
    v.stroke(g, 2, false);
    v.strokeOne(g, { 1, 1, 1 }, 1, 2, true);
    EXPECT_TRUE(g.vertices.empty());

    v.add(20, 10);
    v.strokeOne(g, { 1, 1, 1 }, 1, 2, false);
    EXPECT_EQ(v.cols.size(), 8u);                             // one colour per point
    EXPECT_EQ(g.vertices.size(), 6u * Gfx::kFloatsPerVertex); // one segment, one quad

    v.clearLine();
    EXPECT_TRUE(v.pts.empty());
    EXPECT_TRUE(v.cols.empty());
}

TEST(VisualBase, CircleIsClosedWithNPointsAtTheRadius)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    Gfx& g = lirntest::builtGfx();
    Bare v;
    // Four points from angle 0 run (cx + r, cy), (cx, cy + r), (cx - r, cy), (cx, cy - r), and the
    // closing segment back to the first makes a fourth quad.
    v.circle(g, 100, 50, 20, 4, { 1, 1, 1 }, 1, 1);
    ASSERT_EQ(v.pts.size(), 8u);
    const float expected[] = { 120, 50, 100, 70, 80, 50, 100, 30 };
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(v.pts[i], expected[i], 1e-4) << i;
    EXPECT_EQ(g.vertices.size(), 4u * 6u * Gfx::kFloatsPerVertex); // closed: four segments
}

// The step is (target - v) × min(1, rate × dt): 4 × 0.1 = 0.4 of 10 gives 4, and 4 × 0.5 = 2 is
// clamped to 1, so v lands on 10.
TEST(VisualBase, SmoothingMovesByRateTimesDtAndNeverOvershoots)
{
    const struct
    {
        float rate, dt, expected;
    } cases[] = {
        { 4.0f, 0.1f, 4.0f },  // 40 % of the way
        { 4.0f, 0.5f, 10.0f }, // a step longer than 1 / rate lands on the target
        { 4.0f, 0.0f, 0.0f },  // speed 0 freezes
    };
    for (const auto& c : cases)
    {
        float v = 0.0f;
        VBase::smoothToward(v, 10.0f, c.rate, c.dt);
        EXPECT_FLOAT_EQ(v, c.expected) << c.rate << " " << c.dt;
    }
}

// The second setAdditive(true) repeats the current mode and opens no range, so range 1 holds two
// rects of six vertices each.
TEST(VisualBase, AdditiveSwitchOpensANewRangeOnlyOnAChange)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    Gfx& g = lirntest::builtGfx();
    g.rect(0, 0, 1, 1, {}, 1);
    VBase::setAdditive(g, true);
    g.rect(0, 0, 1, 1, {}, 1);
    VBase::setAdditive(g, true);
    g.rect(0, 0, 1, 1, {}, 1);
    VBase::setAdditive(g, false);
    g.rect(0, 0, 1, 1, {}, 1);
    ASSERT_EQ(g.ranges.size(), 3u);
    EXPECT_EQ(g.ranges[0].additive, 0);
    EXPECT_EQ(g.ranges[1].additive, 1);
    EXPECT_EQ(g.ranges[1].count, 12 * Gfx::kFloatsPerVertex);
    EXPECT_EQ(g.ranges[2].additive, 0);
}

TEST(VisualNames, AreInContentIdOrder)
{
    const struct
    {
        int id;
        const char* name;
    } cases[] = { { 0, "seabed" }, { 1, "flare" },    { 18, "columns" }, { 24, "constellation" },
                  { 35, "glyph" }, { 36, "horizon" }, { 37, "target" },  { 38, "trail" },
                  { 39, "river" }, { 40, "breath" },  { 41, "headroom" } };
    for (const auto& c : cases)
        EXPECT_STREQ(kVisualRows[c.id].name, c.name) << c.id;
    // Row i must carry id i, and no two names may match.
    for (int i = 0; i < kNumVisuals; ++i)
    {
        EXPECT_EQ(kVisualRows[i].id, i) << "rows in content-id order";
        for (int j = i + 1; j < kNumVisuals; ++j)
            EXPECT_STRNE(kVisualRows[i].name, kVisualRows[j].name) << i << " " << j;
    }
}

TEST(VisualRegistry, MeterVisualsAreCreatedByIdInTheirInitialState)
{
    const struct
    {
        int id;
        const std::type_info& type;
    } cases[] = { { 36, typeid(V_Horizon) }, { 37, typeid(V_Target) }, { 38, typeid(V_Trail) },
                  { 39, typeid(V_River) },   { 40, typeid(V_Breath) }, { 41, typeid(V_Headroom) } };
    for (const auto& c : cases)
    {
        // The row's make and createContent must both give the expected type, with the generator at
        // kSeed.
        std::unique_ptr<Content> made[] = { kVisualRows[c.id].make(), createContent(c.id) };
        for (const auto& v : made)
        {
            ASSERT_NE(v, nullptr) << c.id;
            EXPECT_EQ(typeid(*v), c.type) << c.id;
            EXPECT_EQ(dynamic_cast<VMeterBase&>(*v).seed, VBase::kSeed);
        }
    }
    // A fresh breath starts at correlation 1, and the horizon's reference curve equals the values
    // used in the spline test.
    EXPECT_FLOAT_EQ(dynamic_cast<V_Breath&>(*createContent(40)).corr, 1.0f);
    const auto horizon = createContent(36);
    const float ref[] = { 4, 8, 5, 3, -4, -7, -10 };
    EXPECT_EQ(std::memcmp(dynamic_cast<V_Horizon&>(*horizon).ref, ref, sizeof(ref)), 0);
}

// Ids 42, 50, 99, 114 and 200 get the flare (V_Burst), just as id 1 does; -1, -42, 100 and 113 are
// neither in the visual family nor shown as a visual, and negative ids get no content at all.
TEST(VisualRegistry, UnknownIdsShowTheFlareAndOthersNoVisual)
{
    for (int id : { 1, 42, 50, 99, 114, 200 })
    {
        const auto v = createContent(id);
        ASSERT_NE(v, nullptr) << id;
        EXPECT_EQ(typeid(*v), typeid(V_Burst)) << id;
    }
    for (int id : { -1, -42, 100, 113 })
    {
        EXPECT_EQ(visualFamily().find(id), nullptr) << id;
        EXPECT_FALSE(allContents().showsVisual(id)) << id;
    }
    for (int id : { -1, -42 })
        EXPECT_EQ(createContent(id).get(), nullptr) << id;
}
