// A new content is one class and one row: with nothing else touched, the row's id draws on the
// canvas, takes its clicks and is a candidate of the auto-cycle.
#include "Canvas.h"
#include "GlSession.h"
#include "MeterRegistry.h"
#include "VisualRegistry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lirn;

namespace
{
int squareClicks = 0;

// Fills its tile white and offers one click region.
class V_Square : public Content
{
public:
    void draw(Ctx& ctx) override
    {
        ctx.gfx.rect(ctx.x, ctx.y, ctx.w, ctx.h, { 1, 1, 1 }, 1);
        ctx.hit(ctx.x, ctx.y, ctx.w, ctx.h, 9);
    }
    void action(int a, CanvasControls&) override { squareClicks += a; }
};
} // namespace

TEST(ContentRow, IsAllANewContentNeeds)
{
    constexpr int kSquareId = kNumVisuals;
    std::vector<ContentRow> rows(kVisualRows, kVisualRows + kNumVisuals);
    rows.push_back({ kSquareId, "square", makeContent<V_Square> });
    const ContentRegistry registry { { rows.data(), static_cast<int>(rows.size()) },
                                     meterFamily(),
                                     kFlareId };
    ASSERT_NE(registry.find(kSquareId), nullptr);
    EXPECT_STREQ(registry.find(kSquareId)->name, "square");
    EXPECT_TRUE(registry.showsVisual(kSquareId));

    auto* session = lirntest::glSession();
    ASSERT_NE(session, nullptr);
    AnalysisSession analysis;
    Canvas canvas(analysis.source(), registry);
    canvas.stars = 0;
    canvas.glow = 0;
    canvas.chromeHidden = true;
    canvas.layoutIndex = layoutForTileCount(2);
    session->attach(canvas);
    {
        const juce::ScopedLock sl(canvas.lock);
        canvas.pendingTiles = { kSquareId, -1 };
        canvas.tilesDirty = true;
    }
    session->renderFrame();
    const auto frame = session->readFrame();
    EXPECT_GT(lirntest::brightness(
                  lirntest::pixelAt(frame, lirntest::kGlWidth / 4, lirntest::kGlHeight / 2)),
              700)
        << "the new content fills its tile";
    EXPECT_LT(lirntest::brightness(
                  lirntest::pixelAt(frame, 3 * lirntest::kGlWidth / 4, lirntest::kGlHeight / 2)),
              100)
        << "the empty tile stays dark";

    canvas.click(0, 9);
    session->renderFrame();
    EXPECT_EQ(squareClicks, 9);

    // The auto-cycle draws its candidates from the rows, the new one among them.
    canvas.autoBars = 1;
    bool picked = false;
    for (int bar = 0; bar < 400 && ! picked; ++bar)
    {
        {
            const juce::ScopedLock sl(canvas.lock);
            canvas.currentTiles = { 0 };
        }
        canvas.features.barTick = true;
        canvas.autoCycle();
        const juce::ScopedLock sl(canvas.lock);
        picked = canvas.pendingTiles == std::vector<int> { kSquareId };
    }
    EXPECT_TRUE(picked);
    session->detach();
}
