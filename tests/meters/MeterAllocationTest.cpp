/*
 * Warms every registered meter up by drawing all of them twice. It then counts heap allocations
 * while each meter draws once more, and expects none.
 */
#include "AllocationCounter.h"
#include "LiveMeters.h"
#include "MeterDraw.h"
#include "MeterRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

TEST(MeterDrawing, AllocatesNothingOnceTheListsHaveGrown)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    lirntest::LiveMeters live;
    live.play(lirn::test::noise(48000, 0.5, 0.3, 5));
    lirn::MeterData& md = live.data;
    // Readings, clips, overs and a 4000-entry history, so the warm-up draws grow the lists to what
    // the measured draws need.
    md.rmsL = md.rmsR = -18;
    md.peakL = md.peakR = -6;
    md.holdL = md.holdR = 0.5f;
    md.clipsL = 3;
    md.truePeakL = md.truePeakR = md.truePeakMax = -1;
    md.truePeakHoldL = md.truePeakHoldR = -0.5f;
    md.truePeakOvers = 2;
    md.momentary = md.shortTerm = md.integrated = md.shortTermMax = -14;
    md.lra = 5;
    md.plr = 9;
    for (int i = 0; i < 4000; ++i)
        md.history.push_back({ -14.0f - static_cast<float>(i % 7), -15.0f });

    md.hostBpmKnown = true;
    std::vector<std::unique_ptr<lirn::Content>> meters;
    for (const auto& row : lirn::kMeterRows)
        meters.push_back(row.make());
    lirn::Gfx& g = lirntest::builtGfx();
    std::vector<lirn::Hit> hits;
    // Room for the hit regions the meters add, so the hits list does not grow during the measured
    // draws.
    hits.reserve(16);
    auto draw = [&](lirn::Content& m)
    {
        auto ctx = lirntest::meterCtx(g, md, hits, 0, 0, lirntest::kGlWidth, lirntest::kGlHeight,
                                      live.features.get());
        m.draw(ctx);
    };
    auto drawAll = [&]
    {
        g.resetBatch();
        hits.clear();
        for (auto& m : meters)
            draw(*m);
    };
    // Two passes grow the vertex, range and hit lists before any counting starts.
    drawAll();
    drawAll();
    // The lists are emptied but keep the storage the warm-up grew.
    g.vertices.clear();
    g.ranges.clear();
    hits.clear();
    for (size_t i = 0; i < meters.size(); ++i)
    {
        // One counter per meter, so a failure names the meter that allocated.
        const lirntest::CountAllocations allocations;
        draw(*meters[i]);
        EXPECT_EQ(allocations.count(), 0) << lirn::kMeterRows[i].name;
    }
    for (auto& m : meters)
        m->release(g);
    g.vertices.clear();
    g.ranges.clear();
}
