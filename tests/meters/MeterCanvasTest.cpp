#include "Canvas.h"
#include "ContentFactory.h"
#include "GlSession.h"
#include "LevelMeters.h"
#include "LoudnessMeters.h"
#include "MeterFactory.h"
#include "Processor.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lirn;

TEST(MeterFactory, BuildsTheFourMetersAndNothingElseYet)
{
    const struct
    {
        int id;
        bool (*is)(const Content*);
    } built[] = {
        { 100, [](const Content* c) { return dynamic_cast<const M_Level*>(c) != nullptr; } },
        { 101, [](const Content* c) { return dynamic_cast<const M_TruePeak*>(c) != nullptr; } },
        { 102, [](const Content* c) { return dynamic_cast<const M_Loudness*>(c) != nullptr; } },
        { 103, [](const Content* c) { return dynamic_cast<const M_LoudHist*>(c) != nullptr; } },
    };
    for (const auto& b : built)
    {
        SCOPED_TRACE(b.id);
        EXPECT_TRUE(b.is(createMeter(b.id).get()));
        EXPECT_TRUE(b.is(createContent(b.id).get())) << "the canvas's factory reaches it";
    }
    for (int id : { 99, 104, 113, 114, -1 })
        EXPECT_EQ(createMeter(id), nullptr) << id;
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
        canvas.stars = 0;
        canvas.chromeHidden = true;
        session->now = 1.0;
        session->attach(canvas);
        ASSERT_TRUE(canvas.ready);
        const juce::ScopedLock sl(canvas.lock);
        canvas.pendingTiles = { 102, 103, 100, 101 };
        canvas.tilesDirty = true;
        canvas.layoutIndex = layoutForTileCount(4);
    }
    void TearDown() override
    {
        if (session != nullptr)
            session->detach();
    }

    std::vector<Hit> published()
    {
        const juce::ScopedLock sl(canvas.lock);
        return canvas.publishedHits;
    }
    const Hit* find(int tile, int action)
    {
        hits = published();
        auto it = std::find_if(hits.begin(), hits.end(),
                               [&](const Hit& h) { return h.tile == tile && h.action == action; });
        return it == hits.end() ? nullptr : &*it;
    }

    LirnProcessor processor;
    Canvas canvas { processor };
    HeadlessRenderer* session = nullptr;
    std::vector<Hit> hits;
};
} // namespace

TEST_F(MeterCanvasTest, TargetRowCyclesThroughAllNineTargets)
{
    session->renderFrame();
    const Hit* next = find(0, 2);
    ASSERT_NE(next, nullptr) << "the loudness meter offers the next target";
    EXPECT_EQ(find(1, 2), nullptr) << "only the loudness meter does";
    const int tile = next->tile, action = next->action;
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
    ASSERT_NE(find(0, 1), nullptr) << "loudness RESET";
    ASSERT_NE(find(3, 1), nullptr) << "true peak, always";
    EXPECT_EQ(find(2, 1), nullptr) << "level: only while there are overs";

    for (int tile : { 0, 3 })
    {
        SCOPED_TRACE(tile);
        canvas.meterData.truePeakMax = -1;
        canvas.meterData.integratedCalc = -14;
        canvas.click(tile, 1);
        canvas.applyPending();
        EXPECT_TRUE(canvas.meterResetRequest.load());
        session->renderFrame(); // consumed by the meter data
        EXPECT_FALSE(canvas.meterResetRequest.load());
        EXPECT_LE(canvas.meterData.truePeakMax, -99);
        EXPECT_LE(canvas.meterData.integrated, -99);
    }
}
