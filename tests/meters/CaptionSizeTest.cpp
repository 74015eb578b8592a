// The smallest caption follows the frame: 10 px in the window, and the same share of a tall
// film's shorter side, so captions of a 1080 x 1920 film on a phone read as the window's do;
// at that size no text runs over other text.
#include "Contents.h"
#include "LiveMeters.h"
#include "MeterDraw.h"
#include "MeterRegistry.h"
#include "SummaryMeters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace lirn;

namespace
{
/** The size of the smallest glyph in the drawing layer's text ranges, from its quad's height
    and the cell of the font it was cut from. */
float smallestText(const Gfx& g)
{
    constexpr int kStride = Gfx::kFloatsPerVertex;
    float smallest = std::numeric_limits<float>::max();
    for (const Gfx::Range& r : g.ranges)
    {
        if (r.mode != 3)
            continue;
        for (int i = r.first; i + 6 * kStride <= r.first + r.count; i += 6 * kStride)
        {
            const float* v = g.vertices.data() + i;
            const float height = v[2 * kStride + 1] - v[1];
            for (const Gfx::FontMetrics& font : g.fonts)
                for (const Gfx::Glyph& glyph : font.glyphs)
                    if (glyph.s0 == v[6] && glyph.t0 == v[7])
                        smallest = std::min(smallest, height * font.height / glyph.cellH);
        }
    }
    return smallest;
}
/** The inked box of one glyph: its advance across, the middle of its cell down. */
struct GlyphBox
{
    float x0, y0, x1, y1;
};

/** The glyph boxes of the drawing layer's text. */
std::vector<GlyphBox> glyphBoxes(const Gfx& g)
{
    constexpr int kStride = Gfx::kFloatsPerVertex;
    std::vector<GlyphBox> boxes;
    for (const Gfx::Range& r : g.ranges)
    {
        if (r.mode != 3)
            continue;
        for (int i = r.first; i + 6 * kStride <= r.first + r.count; i += 6 * kStride)
        {
            const float* v = g.vertices.data() + i;
            for (const Gfx::FontMetrics& font : g.fonts)
                for (const Gfx::Glyph& glyph : font.glyphs)
                    if (glyph.s0 == v[6] && glyph.t0 == v[7] && glyph.advance > 0)
                    {
                        const float k = (v[2 * kStride + 1] - v[1]) / glyph.cellH;
                        const float x0 = v[0] + glyph.padX * k, size = font.height * k;
                        boxes.push_back({ x0, v[1] + 0.25f * size, x0 + glyph.advance * k,
                                          v[1] + 0.8f * size });
                    }
        }
    }
    return boxes;
}
} // namespace

TEST(CaptionSize, ThreeByThreeTilesTakeTheFramesMinimumWithoutTextOverText)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    lirntest::LiveMeters live;
    live.play(lirntest::stereoOf(test::sine(48000, 440, test::gainOf(-14), 3.5), 1, 0.5f));

    const struct
    {
        int w, h;
        float minimum;
    } frames[] = {
        { 1100, 680, 10.0f },               // the window, as it always was
        { 540, 960, 10.0f },                // a small film keeps the floor
        { 1080, 1920, 1080.0f * 10 / 680 }, // a tall film: the window's share of its width
    };
    // Every meter, and the visuals that print readings.
    std::vector<int> ids { 36, 37, 38, 39, 40, 41 };
    for (int i = 0; i < kNumMeters; ++i)
        ids.push_back(kFirstMeterId + i);

    for (const auto& f : frames)
        for (int id : ids)
        {
            SCOPED_TRACE(testing::Message() << f.w << " x " << f.h << ", content " << id);
            Gfx& g = lirntest::builtGfx();
            g.beginScene(f.w, f.h);
            std::vector<Hit> hits;
            Ctx ctx = lirntest::meterCtx(g, live.data, hits, 0, 0, f.w / 3.0f, f.h / 3.0f,
                                         live.features.get());
            auto content = createContent(id);
            content->draw(ctx);
            EXPECT_NEAR(smallestText(g), f.minimum, 0.01f * f.minimum);
            const auto boxes = glyphBoxes(g);
            for (size_t a = 0; a < boxes.size(); ++a)
                for (size_t b = a + 1; b < boxes.size(); ++b)
                {
                    const GlyphBox &p = boxes[a], &q = boxes[b];
                    const float across = std::min(p.x1, q.x1) - std::max(p.x0, q.x0);
                    const float down = std::min(p.y1, q.y1) - std::max(p.y0, q.y0);
                    EXPECT_FALSE(across > 0.5f && down > 0.5f)
                        << "text over text at " << p.x0 << ", " << p.y0 << " and " << q.x0 << ", "
                        << q.y0;
                }
            content->release(g);
        }
    // Later tests draw into the session's own frame size.
    lirntest::builtGfx().beginScene(lirntest::kGlWidth, lirntest::kGlHeight);
}

TEST(CaptionSize, NumbersKeepEveryNameAndFigureInsideItsColumn)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    lirntest::LiveMeters live;
    live.play(lirntest::stereoOf(test::sine(48000, 440, test::gainOf(-14), 3.5), 1, 0.5f));
    // Two columns in a tall film's narrow tile, where the full names met at the window's sizes.
    const struct
    {
        int frameW, frameH;
        float w, h;
    } cases[] = { { 1080, 1920, 360, 580 }, { 1100, 680, 366, 226 }, { 1080, 1920, 540, 640 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " in " << c.frameW);
        Gfx& g = lirntest::builtGfx();
        g.beginScene(c.frameW, c.frameH);
        std::vector<Hit> hits;
        Ctx ctx = lirntest::meterCtx(g, live.data, hits, 0, 0, c.w, c.h, live.features.get());
        M_Numbers meter;
        meter.draw(ctx);
        const NumbersGrid grid = numbersGrid(c.w, c.h);
        const float m = 16 * ctx.ui, cw = (c.w - 2 * m) / static_cast<float>(grid.columns);
        for (const GlyphBox& b : glyphBoxes(g))
        {
            const float column = std::floor((b.x0 - m) / cw);
            EXPECT_LE(b.x1, m + (column + 1) * cw - 6 * ctx.ui)
                << "a glyph at " << b.x0 << ", " << b.y0 << " runs into the next column";
        }
    }
    lirntest::builtGfx().beginScene(lirntest::kGlWidth, lirntest::kGlHeight);
}
