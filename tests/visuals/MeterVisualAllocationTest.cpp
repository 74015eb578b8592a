/*
 * Checks that the meter visuals with ids 36 through 41 draw without heap allocation once warm.
 * Each one is created fresh and drawn three uncounted frames against shared features, meter
 * readings and a 900-event history. Allocations are then counted around the fourth draw only.
 */
#include "AllocationCounter.h"
#include "Contents.h"
#include "Features.h"
#include "GlSession.h"
#include "MeterData.h"
#include "VisualBase.h"
#include "VisualRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

TEST(MeterVisualAllocation, FramesAllocateNothingOnceTheListsHaveGrown)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    auto features = std::make_unique<lirn::Features>();
    features->level = 0.5f;
    features->kick = 0.5f;
    for (float& w : features->widthBand)
        w = 0.5f;
    lirn::MeterData meters;
    meters.shortTerm = meters.integrated = -14.0f;
    meters.truePeakL = meters.truePeakHoldL = -0.5f;
    // The 900 default events give any visual that walks the history a long list on every frame,
    // the counted one included.
    meters.history.assign(900, lirn::HistEvent {});
    std::vector<lirn::Hit> hits;

    for (int id = 36; id <= 41; ++id)
    {
        auto v = lirn::createContent(id);
        ASSERT_NE(v, nullptr) << id;
        for (int frame = 0; frame < 4; ++frame)
        {
            lirn::Gfx& g = lirntest::builtGfx();
            lirn::Ctx ctx { g };
            ctx.features = features.get();
            ctx.meters = &meters;
            ctx.palette = &lirn::kPalettes[0];
            ctx.w = 800;
            ctx.h = 600;
            ctx.time = 0.1f * static_cast<float>(frame);
            ctx.dt = 0.1f;
            ctx.ui = 1.8f;
            ctx.hits = &hits;
            meters.truePeakOvers = frame; // a spark every frame
            // Allocations on the earlier draws are allowed while per-visual lists grow to size;
            // only the fourth draw must allocate nothing.
            if (frame < 3)
            {
                v->draw(ctx);
                continue;
            }
            const lirntest::CountAllocations allocations;
            v->draw(ctx);
            EXPECT_EQ(allocations.count(), 0) << lirn::kVisualRows[id].name;
        }
    }
}
