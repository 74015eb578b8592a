/*
 * Checks that the meter registry builds each meter type at content ids 100 to 113. It then drives
 * a Canvas attached to the shared headless renderer, as a user's clicks on published hit regions
 * would. A click only queues an action: applyPending or renderFrame carries it into the canvas's
 * atomics, and only the following frame copies them into meterData. The fixture sets up four tiles
 * under the canvas lock, and tests swap in their own tiles the same way.
 */
#include "Canvas.h"
#include "Contents.h"
#include "FrequencyMeters.h"
#include "GlSession.h"
#include "LevelMeters.h"
#include "LoudnessMeters.h"
#include "MeterRegistry.h"
#include "StereoMeters.h"
#include "SummaryMeters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace lirn;

namespace
{
// True when the content's dynamic type is M or derives from it.
template <typename M> bool isA(const Content* c)
{
    return dynamic_cast<const M*>(c) != nullptr;
}
} // namespace

TEST(MeterRegistry, BuildsEveryMeterInContentIdOrder)
{
    const struct
    {
        int id;
        bool (*is)(const Content*);
    } built[] = {
        { 100, isA<M_Level> },    { 101, isA<M_TruePeak> }, { 102, isA<M_Loudness> },
        { 103, isA<M_LoudHist> }, { 104, isA<M_Spectrum> }, { 105, isA<M_Spectrogram> },
        { 106, isA<M_Gonio> },    { 107, isA<M_CorrHist> }, { 108, isA<M_Width> },
        { 109, isA<M_Scope> },    { 110, isA<M_Dynamics> }, { 111, isA<M_Status> },
        { 112, isA<M_Balance> },  { 113, isA<M_Numbers> },
    };
    for (const auto& b : built)
    {
        SCOPED_TRACE(b.id);
        const ContentRow* row = meterFamily().find(b.id);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->make, nullptr);
        EXPECT_TRUE(b.is(row->make().get()));
        EXPECT_TRUE(b.is(createContent(b.id).get())) << "the canvas's registry reaches it";
    }
    // Ids just outside the range, and a negative one, find no row.
    for (int id : { 99, 114, -1 })
        EXPECT_EQ(meterFamily().find(id), nullptr) << id;
    for (int i = 0; i < kNumMeters; ++i)
        EXPECT_EQ(kMeterRows[i].id, kFirstMeterId + i) << "rows in content-id order";
}

namespace
{
class MeterCanvasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session = lirntest::glSession();
        ASSERT_NE(session, nullptr);
        // No stars and no chrome, so only the tiles draw.
        canvas.stars = 0;
        canvas.chromeHidden = true;
        session->now = 1.0;
        session->attach(canvas);
        ASSERT_TRUE(canvas.ready);
        const juce::ScopedLock sl(canvas.lock);
        // This order puts loudness in tile 0, loudness history in 1, level in 2 and true peak in
        // 3.
        canvas.pendingTiles = { 102, 103, 100, 101 };
        canvas.tilesDirty = true;
        canvas.layoutIndex = layoutForTileCount(4);
    }
    void TearDown() override
    {
        // SetUp may fail before attaching, and then there is nothing to detach.
        if (session != nullptr)
            session->detach();
    }

    std::vector<Hit> published()
    {
        const juce::ScopedLock sl(canvas.lock);
        return canvas.publishedHits;
    }
    // A copy: the published list is replaced by every frame and every look-up.
    std::optional<Hit> find(int tile, int action)
    {
        const auto hits = published();
        auto it = std::find_if(hits.begin(), hits.end(),
                               [&](const Hit& h) { return h.tile == tile && h.action == action; });
        return it == hits.end() ? std::nullopt : std::optional<Hit>(*it);
    }

    std::unique_ptr<AnalysisSession> analysis = std::make_unique<AnalysisSession>();
    Canvas canvas { analysis->source(), allContents() };
    HeadlessRenderer* session = nullptr;
};
} // namespace

TEST_F(MeterCanvasTest, TargetRowCyclesThroughAllNineTargets)
{
    session->renderFrame();
    const auto next = find(0, kActionNextTarget);
    ASSERT_TRUE(next.has_value()) << "the loudness meter offers the next target";
    EXPECT_FALSE(find(1, kActionNextTarget).has_value()) << "only the loudness meter does";
    const int tile = next->tile, action = next->action;
    // Nine clicks go round every target once: i % 9 returns to 0 on the ninth.
    for (int i = 1; i <= 9; ++i)
    {
        SCOPED_TRACE(i);
        canvas.click(tile, action);
        session->renderFrame();
        EXPECT_EQ(canvas.targetIndex.load(), i % 9);
        // The meter data copies the index on the next frame.
        session->renderFrame();
        EXPECT_EQ(canvas.meterData.targetIndex, i % 9);
    }
}

TEST_F(MeterCanvasTest, ResetRegionsClearTheStatistics)
{
    session->renderFrame();
    ASSERT_TRUE(find(0, kActionReset).has_value()) << "loudness RESET";
    ASSERT_TRUE(find(3, kActionReset).has_value()) << "true peak, always";
    EXPECT_FALSE(find(2, kActionReset).has_value()) << "level: only while there are overs";

    for (int tile : { 0, 3 })
    {
        SCOPED_TRACE(tile);
        auto& data = canvas.meterData;
        // Values well above the floor, so the reset shows as a drop to -99 or below.
        data.truePeakMax = -1;
        data.integratedCalc = -14;
        canvas.click(tile, kActionReset);
        canvas.applyPending();
        EXPECT_TRUE(canvas.meterResetRequest.load());
        session->renderFrame(); // consumed by the meter data
        EXPECT_FALSE(canvas.meterResetRequest.load());
        EXPECT_LE(data.truePeakMax, -99);
        EXPECT_LE(data.integrated, -99);
    }
}

TEST_F(MeterCanvasTest, MetersReactToResetAndTargetClicksAndVisualsDoNot)
{
    {
        const juce::ScopedLock sl(canvas.lock);
        // Loudness, level, visual 36 and an empty tile (-1).
        canvas.pendingTiles = { 102, 100, 36, -1 };
        canvas.tilesDirty = true;
    }
    canvas.applyPending();
    const struct
    {
        int tile, action;
        int startTarget;
        bool reset; // meter reset requested
        int target; // target index afterwards
    } cases[] = {
        { 0, kActionNextTarget, 0, false, 1 }, // loudness meter: next target
        { 0, kActionNextTarget, 8, false, 0 }, // wraps after the ninth target
        { 0, kActionReset, 3, true, 3 },       // any meter: reset
        { 1, kActionReset, 3, true, 3 },
        { 1, kActionNextTarget, 3, false, 3 }, // only the loudness meter cycles targets
        { 2, kActionReset, 3, false, 3 },      // visuals do neither
        { 3, kActionReset, 3, false, 3 },      // empty tile
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tile " << c.tile << " action " << c.action);
        // Each case starts from its own target index and a cleared reset request.
        canvas.targetIndex = c.startTarget;
        canvas.meterResetRequest = false;
        canvas.click(c.tile, c.action);
        canvas.applyPending();
        EXPECT_EQ(canvas.meterResetRequest.load(), c.reset);
        EXPECT_EQ(canvas.targetIndex.load(), c.target);
    }
}

TEST_F(MeterCanvasTest, OptionLabelsStepTheirMeterAndKeepTheStatistics)
{
    {
        const juce::ScopedLock sl(canvas.lock);
        // Spectrum, scope and balance have options; tile 3 is the status meter.
        canvas.pendingTiles = { 104, 109, 112, 111 };
        canvas.tilesDirty = true;
    }
    session->renderFrame();
    auto option = [this](int tile) -> int
    {
        const Content* c = canvas.tiles[static_cast<size_t>(tile)].content.get();
        if (auto* s = dynamic_cast<const M_Spectrum*>(c))
            return s->slopeIndex;
        if (auto* s = dynamic_cast<const M_Scope*>(c))
            return s->windowIndex;
        // Only the balance meter reaches this line, and any other type would throw bad_cast.
        return dynamic_cast<const M_Balance&>(*c).genreIndex;
    };
    const struct
    {
        int tile, steps, start;
    } meters[] = { { 0, 3, 2 }, { 1, 4, 2 }, { 2, 5, 0 } };
    for (const auto& m : meters)
    {
        SCOPED_TRACE(m.tile);
        const auto region = find(m.tile, kActionNextOption);
        ASSERT_TRUE(region.has_value());
        EXPECT_EQ(option(m.tile), m.start);
        for (int i = 1; i <= m.steps; ++i)
        {
            canvas.click(m.tile, kActionNextOption);
            canvas.applyPending();
            EXPECT_EQ(option(m.tile), (m.start + i) % m.steps);
            EXPECT_FALSE(canvas.meterResetRequest.load()) << "the statistics stay";
        }
        EXPECT_FALSE(find(m.tile, kActionReset).has_value()) << "no reset region of its own";
    }
    // The status tile still publishes a reset region but no option region.
    EXPECT_TRUE(find(3, kActionReset).has_value()) << "status RESET keeps action 1";
    EXPECT_FALSE(find(3, kActionNextOption).has_value());
}
