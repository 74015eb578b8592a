#include "Gfx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using lirn::Gfx;

namespace
{
constexpr int kV = Gfx::kFloatsPerVertex;

struct Vertex
{
    float x, y, v, f;
};

Vertex vertexAt(const Gfx& g, int k)
{
    const float* p = g.vertices.data() + k * kV;
    return { p[0], p[1], p[7], p[8] };
}

std::vector<float> whiteColours(int n)
{
    return std::vector<float>(static_cast<size_t>(n) * 4, 1.0f);
}
} // namespace

TEST(GfxLine, SegmentCountAndFeather)
{
    const float square[] = { 0, 0, 10, 0, 10, 10, 0, 10 };
    const auto cols = whiteColours(4);
    const struct
    {
        bool closed;
        float width;
        int segments;
        float feather;
    } cases[] = {
        { true, 4.0f, 4, 1.5f / 5.5f },
        { false, 4.0f, 3, 1.5f / 5.5f },
        { false, 0.0f, 3, 0.95f }, // hairlines cap the feather
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.closed ? "closed" : "open");
        Gfx g;
        g.lineC(square, cols.data(), 4, c.width, c.closed);
        ASSERT_EQ(g.ranges.size(), 1u);
        EXPECT_EQ(g.ranges[0].mode, 1);
        ASSERT_EQ(g.vertices.size(), static_cast<size_t>(c.segments * 6 * kV));
        EXPECT_NEAR(vertexAt(g, 0).f, c.feather, 1e-6f);
    }
}

TEST(GfxLine, OffsetsOfAStraightLineAreHalfWidthPlusFeatherMargin)
{
    const float pts[] = { 0, 50, 100, 50 };
    const float cols[] = { 1, 0, 0, 1, 0, 0, 1, 0.5f };
    Gfx g;
    g.lineC(pts, cols, 2, 6.0f, false);
    const float hw = 3.75f;
    for (int k = 0; k < 6; ++k)
    {
        const Vertex v = vertexAt(g, k);
        EXPECT_NEAR(std::fabs(v.y - 50), hw, 1e-4f);
        EXPECT_FLOAT_EQ(std::fabs(v.v), 1.0f);
        // The +normal side carries v = +1.
        EXPECT_EQ(v.y > 50, v.v > 0) << "vertex " << k;
        // Per-point colour: the end at x = 100 is blue with alpha 0.5.
        const float* p = g.vertices.data() + k * kV;
        EXPECT_FLOAT_EQ(p[4], v.x > 50 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(p[5], v.x > 50 ? 0.5f : 1.0f);
    }
}

TEST(GfxLine, CornersShareTheMiterUpTo120DegreesAndSharperTurnsKeepFullWidth)
{
    const auto cols = whiteColours(3);
    const float hw = 2.0f * 0.5f + 0.75f;
    const struct
    {
        const char* name;
        float pts[6];
        float endX, endY;     // offset of segment 0's far end, in units of hw
        float startX, startY; // offset of segment 1's start
    } cases[] = {
        // Normals (0, 1) and (-1, 0): both share the miter along (-1, 1), sqrt(2) long.
        { "right angle", { 0, 0, 10, 0, 10, 10 }, -1, 1, -1, 1 },
        // Sharper, a miter would lie along the segments and thin the line: each keeps its own
        // normal at the joint, full width.
        { "sharp", { 0, 0, 10, 0, 10 - 8.660254f, 5 }, 0, 1, -0.5f, -0.8660254f },
        { "hairpin", { 0, 0, 10, 0, 0, 0 }, 0, 1, 0, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Gfx g;
        g.lineC(c.pts, cols.data(), 3, 2.0f, false);
        // Segment 0's far end (vertex 1) and segment 1's start (vertex 6): the joint's +side.
        const Vertex v = vertexAt(g, 1), w = vertexAt(g, 6);
        EXPECT_NEAR(v.x - 10, c.endX * hw, 1e-3f);
        EXPECT_NEAR(v.y, c.endY * hw, 1e-3f);
        EXPECT_NEAR(w.x - 10, c.startX * hw, 1e-3f);
        EXPECT_NEAR(w.y, c.startY * hw, 1e-3f);
    }
}
