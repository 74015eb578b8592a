#include "AllocationCounter.h"
#include "LevelMeters.h"
#include "LoudnessMeters.h"
#include "MeterDraw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

TEST(MeterDrawing, AllocatesNothingOnceTheListsHaveGrown)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    lirn::MeterData md;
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

    std::unique_ptr<lirn::Content> meters[] = { std::make_unique<lirn::M_Level>(),
                                                std::make_unique<lirn::M_TruePeak>(),
                                                std::make_unique<lirn::M_Loudness>(),
                                                std::make_unique<lirn::M_LoudHist>() };
    lirn::Gfx& g = lirntest::builtGfx();
    std::vector<lirn::Hit> hits;
    hits.reserve(16);
    auto drawAll = [&]
    {
        g.vertices.clear();
        g.ranges.clear();
        g.curMode = -1;
        hits.clear();
        for (auto& m : meters)
        {
            auto ctx =
                lirntest::meterCtx(g, md, hits, 0, 0, lirntest::kGlWidth, lirntest::kGlHeight);
            m->draw(ctx);
        }
    };
    drawAll();
    drawAll();
    const lirntest::CountAllocations allocations;
    drawAll();
    EXPECT_EQ(allocations.count(), 0);
    g.vertices.clear();
    g.ranges.clear();
}
