// The particle, geometric and organic visuals as a table: each draws, allocates nothing once
// warm, and draws the same twice from the same features.
#include "AllocationCounter.h"
#include "DrumScript.h"
#include "VisualHarness.h"
#include "VisualRegistry.h"

#include <gtest/gtest.h>

using namespace lirntest;

namespace
{
const int kMotionIds[] = {
    1, 7, 8, 10, 11, 12, 14, 17, 19, 20, 21, 22, 24, 26, 27, 28, 31, 32, 33
};
constexpr float kDt = 1.0f / 60;

const char* nameOf(int id)
{
    return lirn::kVisualRows[id].name;
}
} // namespace

TEST(MotionVisuals, EachDrawsALitFrameWithoutGlErrorsAndAllocatesNothingOnceWarm)
{
    auto* session = glSession();
    ASSERT_NE(session, nullptr);
    for (int id : kMotionIds)
    {
        auto v = lirn::createContent(id);
        ASSERT_NE(v, nullptr) << nameOf(id);
        while (juce::gl::glGetError() != juce::gl::GL_NO_ERROR)
        {
        }
        VisualHarness h;
        // Long enough for the histories and pools to fill: the trace holds 600 values.
        constexpr int kWarm = 620, kCounted = 30;
        for (int frame = 0; frame < kWarm + kCounted; ++frame)
        {
            drumFrame(h.features, frame);
            builtGfx().beginScene(kGlWidth, kGlHeight);
            if (frame < kWarm)
            {
                h.frame(*v, kDt);
                continue;
            }
            const CountAllocations allocations;
            h.frame(*v, kDt);
            EXPECT_EQ(allocations.count(), 0) << nameOf(id) << " frame " << frame;
        }
        builtGfx().beginScene(kGlWidth, kGlHeight);
        lirn::Gfx& g = h.frame(*v, kDt);
        g.endScene(*h.palette, 0, 0, 0, session->targetFramebuffer(), kGlWidth, kGlHeight);
        const auto image = session->readFrame();
        EXPECT_EQ(juce::gl::glGetError(), static_cast<unsigned>(juce::gl::GL_NO_ERROR))
            << nameOf(id);
        int lit = 0;
        for (int y = 0; y < kGlHeight; ++y)
            for (int x = 0; x < kGlWidth; ++x)
                lit += brightness(pixelAt(image, x, y)) > 60 ? 1 : 0;
        EXPECT_GT(lit, 20) << nameOf(id) << " drew a blank tile";
    }
}

TEST(MotionVisuals, TheSameFeaturesGiveTheSameVerticesTwice)
{
    ASSERT_NE(glSession(), nullptr);
    for (int id : kMotionIds)
    {
        auto a = lirn::createContent(id), b = lirn::createContent(id);
        VisualHarness ha, hb;
        for (int frame = 0; frame < 90; ++frame)
        {
            drumFrame(ha.features, frame);
            drumFrame(hb.features, frame);
            const auto first = ha.frame(*a, kDt).vertices;
            ASSERT_EQ(hb.frame(*b, kDt).vertices, first) << nameOf(id) << " frame " << frame;
        }
    }
}
