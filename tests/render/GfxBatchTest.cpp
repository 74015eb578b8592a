/*
 * Tests Gfx's batching with no GL context. Each primitive appends vertices of kFloatsPerVertex
 * floats to one list, then either extends the last range or opens a new one that records mode,
 * texture and additive flag. A table of draw sequences checks that ranges split only when one of
 * those changes, and that the ranges tile the vertex list exactly. The other tests check that
 * flush and an oversized list empty the lists, trace the exact position, uv and alpha fields of
 * several primitives, and confirm that too few points append nothing.
 */
#include "Gfx.h"

#include <gtest/gtest.h>

#include <functional>

using lirn::Gfx;
using lirn::RGB;

namespace
{
constexpr RGB kWhite { 1, 1, 1 };
// Stride of one vertex in floats: every offset into vertices below is a vertex index times kV plus
// a field index.
constexpr int kV = Gfx::kFloatsPerVertex;

// One table row: a draw sequence and the range layout it must produce, with one entry per range in
// each vector.
struct BatchCase
{
    const char* name;
    std::function<void(Gfx&)> draw;
    std::vector<int> modes;    // mode of each range, in order
    std::vector<int> additive; // additive flag of each range
};
} // namespace

// Batching needs no GL: primitives only fill the lists.
TEST(GfxBatch, CallsShareARangeOnlyWhenModeTextureAndBlendingAgree)
{
    // Modes in these rows: 0 for rects, gradients, discs and fills, 2 for dots, 4 for textured
    // quads.
    const BatchCase cases[] = {
        { "two rects",
          [](Gfx& g)
          {
              g.rect(0, 0, 1, 1, kWhite, 1);
              g.rect(2, 2, 1, 1, kWhite, 1);
          },
          { 0 },
          { 0 } },
        { "rect then dot",
          [](Gfx& g)
          {
              g.rect(0, 0, 1, 1, kWhite, 1);
              g.dot(5, 5, 2, kWhite, 1);
          },
          { 0, 2 },
          { 0, 0 } },
        { "additive between rects",
          [](Gfx& g)
          {
              g.rect(0, 0, 1, 1, kWhite, 1);
              g.setAdditive(true);
              g.rect(2, 2, 1, 1, kWhite, 1);
          },
          { 0, 0 },
          { 0, 1 } },
        { "flat shapes share mode 0",
          [](Gfx& g)
          {
              g.rectGrad(0, 0, 4, 4, kWhite, 1, kWhite, 0, true);
              g.disc(5, 5, 3, kWhite, 1, 8);
              const float pts[] = { 0, 0, 4, 1, 8, 0 };
              g.fillUnder(pts, 3, 10, kWhite, 1, 0);
          },
          { 0 },
          { 0 } },
        { "textures split ranges",
          [](Gfx& g)
          {
              // Two quads on texture 7 share one range; texture 8 opens a second, so two ranges of
              // mode 4.
              g.texQuad(7, 0, 0, 1, 1, 0, 0, 1, 1);
              g.texQuad(7, 1, 0, 1, 1, 0, 0, 1, 1);
              g.texQuad(8, 2, 0, 1, 1, 0, 0, 1, 1);
          },
          { 4, 4 },
          { 0, 0 } },
        { "back to an earlier mode opens a new range",
          [](Gfx& g)
          {
              g.rect(0, 0, 1, 1, kWhite, 1);
              g.dot(5, 5, 2, kWhite, 1);
              g.rect(0, 0, 1, 1, kWhite, 1);
          },
          { 0, 2, 0 },
          { 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Gfx g;
        c.draw(g);
        ASSERT_EQ(g.ranges.size(), c.modes.size());
        int next = 0;
        // Walks the ranges in order, each starting where the last ended: a rect then a dot gives
        // first 0, count 6 × kV, then first 6 × kV.
        for (size_t i = 0; i < g.ranges.size(); ++i)
        {
            EXPECT_EQ(g.ranges[i].mode, c.modes[i]);
            EXPECT_EQ(g.ranges[i].additive, c.additive[i]);
            EXPECT_EQ(g.ranges[i].first, next) << "ranges must tile the vertex list";
            EXPECT_EQ(g.ranges[i].count % kV, 0);
            next += g.ranges[i].count;
        }
        // The last range must end exactly at the list's end, so every vertex belongs to some
        // range.
        EXPECT_EQ(next, static_cast<int>(g.vertices.size()));
    }
}

TEST(GfxBatch, FlushEmptiesTheListsAndClosesTheRange)
{
    Gfx g; // not built: flush has nothing to draw with and only empties
    g.rect(0, 0, 1, 1, kWhite, 1);
    g.flush();
    EXPECT_TRUE(g.vertices.empty());
    EXPECT_TRUE(g.ranges.empty());
    // The next rect opens a fresh range of one quad: two triangles, six vertices.
    g.rect(0, 0, 1, 1, kWhite, 1);
    ASSERT_EQ(g.ranges.size(), 1u);
    EXPECT_EQ(g.ranges[0].count, 6 * kV);
}

TEST(GfxBatch, PrimitiveVertices)
{
    Gfx g;
    g.dot(10, 20, 4, { 0.5f, 0.25f, 1 }, 0.5f);
    ASSERT_EQ(g.vertices.size(), 6u * kV);
    // A dot of radius 4 gets a quad of half-size 4.75, the radius plus 0.75 of margin.
    const float R = 4.75f;
    const float* first = g.vertices.data();
    EXPECT_FLOAT_EQ(first[0], 10 - R);
    EXPECT_FLOAT_EQ(first[1], 20 - R);
    EXPECT_FLOAT_EQ(first[6], -1); // uv (-1, -1) at the top-left corner
    EXPECT_FLOAT_EQ(first[7], -1);
    // Field 8 holds 1.5 / R, here 1.5 / 4.75 ≈ 0.316.
    EXPECT_FLOAT_EQ(first[8], 1.5f / R);
    EXPECT_FLOAT_EQ(first[5], 0.5f); // straight alpha
    // The third vertex is the opposite corner, (14.75, 24.75), with uv (1, 1).
    const float* third = first + 2 * kV;
    EXPECT_FLOAT_EQ(third[0], 10 + R);
    EXPECT_FLOAT_EQ(third[1], 20 + R);
    EXPECT_FLOAT_EQ(third[6], 1);

    // Empties the lists between sub-cases so each one reads its vertices from offset 0.
    g.resetBatch();
    // t is passed flipped (t0 = 1, t1 = 0), so field 7 of the third vertex tells t1 apart from t0.
    g.texQuad(3, 0, 0, 10, 20, 0, 1, 1, 0);
    const float* v = g.vertices.data();
    // (x + w, y + h) is the third vertex and gets (s1, t1).
    EXPECT_FLOAT_EQ(v[2 * kV + 0], 10);
    EXPECT_FLOAT_EQ(v[2 * kV + 1], 20);
    EXPECT_FLOAT_EQ(v[2 * kV + 6], 1);
    EXPECT_FLOAT_EQ(v[2 * kV + 7], 0);
    EXPECT_EQ(g.ranges[0].texture, 3u);

    g.resetBatch();
    // Red with alpha 1 at the top to blue with alpha 0 at the bottom. Field 2 is red and field 5
    // alpha, so top vertices read 1 and bottom ones 0.
    g.rectGrad(0, 0, 10, 10, { 1, 0, 0 }, 1, { 0, 0, 1 }, 0, true);
    for (int k = 0; k < 6; ++k)
    {
        const float* p = g.vertices.data() + k * kV;
        // Vertices lie at y 0 or y 10, so 5 separates the two rows.
        const bool bottom = p[1] > 5;
        EXPECT_FLOAT_EQ(p[2], bottom ? 0.0f : 1.0f) << "vertex " << k;
        EXPECT_FLOAT_EQ(p[5], bottom ? 0.0f : 1.0f) << "vertex " << k;
    }

    g.resetBatch();
    const float pts[] = { 0, 5, 10, 3 };
    g.fillUnder(pts, 2, 20, kWhite, 0.8f, 0.1f);
    for (int k = 0; k < 6; ++k)
    {
        const float* p = g.vertices.data() + k * kV;
        EXPECT_FLOAT_EQ(p[5], p[1] == 20 ? 0.1f : 0.8f) << "vertex " << k;
    }
}

TEST(GfxBatch, TooFewPointsDrawNothing)
{
    Gfx g;
    const float pts[] = { 1, 1 };
    const float cols[] = { 1, 1, 1, 1 };
    // A single point forms no segment, so neither lineC nor fillUnder appends anything.
    g.lineC(pts, cols, 1, 2, false);
    g.fillUnder(pts, 1, 10, kWhite, 1, 1);
    EXPECT_TRUE(g.vertices.empty());
}

TEST(GfxBatch, ALongListIsFlushedBeforeTheNextRangeOpens)
{
    Gfx g; // not built: the early flush only empties the list
    // Grows one range of rects until the list passes kFlushBytes; adding to the same range never
    // triggers the early flush.
    while (g.vertices.size() * sizeof(float) <= Gfx::kFlushBytes)
        g.rect(0, 0, 1, 1, kWhite, 1);
    ASSERT_EQ(g.ranges.size(), 1u) << "continuing a range never flushes";
    // A dot needs another mode, so the oversized list is flushed first and the dot's range is
    // alone, starting at 0.
    g.dot(0, 0, 1, kWhite, 1);
    ASSERT_EQ(g.ranges.size(), 1u);
    EXPECT_EQ(g.ranges[0].first, 0);
    EXPECT_EQ(g.vertices.size(), 6u * kV);
}
