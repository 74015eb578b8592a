/*
 * Checks the tile layout table: every layout fills the unit square without overlap and leaves
 * unused entries zero. The helpers are checked too: index clamping, pixel placement and choosing a
 * layout from a tile count.
 */
#include "Layouts.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lirn;

namespace
{
// Area of the intersection of two rects, 0 when they only touch or lie apart; e.g. x ranges
// [0,0.5] and [0.5,1] give w = 0, so 0.
float overlap(const TileRect& a, const TileRect& b)
{
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0.0f;
}
} // namespace

TEST(Layouts, EveryLayoutTilesTheUnitSquare)
{
    for (const auto& layout : kLayouts)
    {
        SCOPED_TRACE(layout.name);
        ASSERT_GE(layout.count, 1);
        ASSERT_LE(layout.count, kMaxTiles);
        float area = 0.0f;
        for (int i = 0; i < layout.count; ++i)
        {
            const TileRect& r = layout.rect[i];
            EXPECT_GT(r.w, 0.0f);
            EXPECT_GT(r.h, 0.0f);
            EXPECT_LE(r.x + r.w, 1.0f + 1e-6f);
            EXPECT_LE(r.y + r.h, 1.0f + 1e-6f);
            area += r.w * r.h;
            for (int j = 0; j < i; ++j)
                EXPECT_LT(overlap(r, layout.rect[j]), 1e-6f) << i << " overlaps " << j;
        }
        // Tiles inside the square that do not overlap and sum to area 1 must cover it whole.
        EXPECT_NEAR(area, 1.0f, 1e-5f);
        // Entries past count must stay all zero, so stale rects never show up.
        for (int i = layout.count; i < kMaxTiles; ++i)
        {
            const TileRect& r = layout.rect[i];
            EXPECT_EQ(r.x + r.y + r.w + r.h, 0.0f) << "unused entry " << i;
        }
    }
}

TEST(Layouts, TileCounts)
{
    EXPECT_STREQ(kLayouts[14].name, "3 x 3");
    for (int i = 0; i < kNumLayouts; ++i)
    {
        EXPECT_EQ(kLayouts[i].count == 9, i == 14) << i;
        // Layouts 0 to 8 hold at most three tiles each.
        EXPECT_TRUE(i > 8 || kLayouts[i].count <= 3) << i;
    }
}

TEST(Layouts, IndexClampingAndPlacement)
{
    EXPECT_EQ(clampLayoutIndex(-1), 0);
    // Out-of-range indices clamp to the ends 0 and 19 rather than wrapping.
    EXPECT_EQ(clampLayoutIndex(20), 19);
    EXPECT_EQ(clampLayoutIndex(7), 7);

    // "one + two" in an area below a 40 px bar.
    const TileRect t = placeTile(kLayouts[5], 2, 0.0f, 40.0f, 1000.0f, 600.0f);
    EXPECT_FLOAT_EQ(t.x, 620.0f);
    // 340 = 40 + 300: the tile starts half-way down the 600 px area, offset by the 40 px bar.
    EXPECT_FLOAT_EQ(t.y, 340.0f);
    EXPECT_FLOAT_EQ(t.w, 380.0f);
    EXPECT_FLOAT_EQ(t.h, 300.0f);
}

TEST(Layouts, TileCountPicksTheLayout)
{
    // Indexed by tile count: 0 and 1 tiles give layout 0, and 7 up to 10 all give layout 14, the 3
    // x 3.
    const int expected[] = { 0, 0, 1, 7, 9, 12, 12, 14, 14, 14, 14 };
    for (int n = 0; n < 11; ++n)
        EXPECT_EQ(layoutForTileCount(n), expected[n]) << n;
}
