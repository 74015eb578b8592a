// The spectrum landscapes and the waveform traces: every one draws cleanly, allocates nothing
// once warm and stands still at speed 0; silence and long steps behave as the visuals promise.
#include "AllocationCounter.h"
#include "LandscapeVisuals.h"
#include "TraceVisuals.h"
#include "VisualHarness.h"
#include "VisualRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace lirn;
using lirntest::VisualHarness;

namespace
{
constexpr int kIds[] = { 0, 2, 3, 4, 5, 6, 9, 13, 15, 16, 18, 23, 25, 29, 30, 34, 35 };

class LandscapeTrace : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(lirntest::glSession(), nullptr); }
};

bool allFinite(const Gfx& g)
{
    for (float v : g.vertices)
        if (! std::isfinite(v))
            return false;
    return true;
}
} // namespace

TEST_F(LandscapeTrace, EveryOneDrawsCleanlyAndAllocatesNothingOnceWarm)
{
    for (bool loud : { false, true })
        for (int id : kIds)
        {
            SCOPED_TRACE(std::string(kVisualRows[id].name) + (loud ? " loud" : " silent"));
            VisualHarness run;
            if (loud)
                run.loud();
            auto v = createContent(id);
            ASSERT_NE(v, nullptr);
            EXPECT_NE(dynamic_cast<VBase*>(v.get()), nullptr);
            // Long enough for topo's first two rows.
            run.frames(*v, 2 * V_Contour::kFramesPerRow, 1.0f / 60);
            {
                const lirntest::CountAllocations allocations;
                run.frame(*v, 1.0f / 60);
                EXPECT_EQ(allocations.count(), 0);
            }

            Gfx& g = lirntest::builtGfx();
            while (juce::gl::glGetError() != juce::gl::GL_NO_ERROR)
            {
            }
            g.beginScene(lirntest::kGlWidth, lirntest::kGlHeight);
            run.frame(*v, 1.0f / 60);
            EXPECT_TRUE(allFinite(g));
            // Everything but topo in silence draws something.
            EXPECT_EQ(g.vertices.empty(), id == 15 && ! loud);
            g.endScene(*run.palette, 0.5f, run.time, 0.5f,
                       lirntest::glSession()->targetFramebuffer(), lirntest::kGlWidth,
                       lirntest::kGlHeight);
            EXPECT_EQ(juce::gl::glGetError(), static_cast<unsigned>(juce::gl::GL_NO_ERROR));
        }
}

TEST_F(LandscapeTrace, SpeedZeroFreezesThePicture)
{
    for (int id : kIds)
    {
        SCOPED_TRACE(kVisualRows[id].name);
        VisualHarness run;
        run.loud();
        auto v = createContent(id);
        // Long enough for every history to reach what the tile shows.
        run.frames(*v, 240, 1.0f / 60);
        const std::vector<float> first = run.frame(*v, 0.0f).vertices;
        EXPECT_EQ(run.frame(*v, 0.0f).vertices, first);
    }
}

TEST_F(LandscapeTrace, TopoDrawsEveryLevelWhetherTheSpectrumIsQuietOrLoud)
{
    // One broad hill of the spectrum, at a low and at a high overall level.
    for (float height : { 0.15f, 0.9f })
    {
        SCOPED_TRACE(height);
        VisualHarness run;
        for (int k = 0; k < Features::kBands; ++k)
        {
            const float d = (static_cast<float>(k) - 48.0f) / 20.0f;
            run.features.bandLevel[k] = height * std::exp(-d * d);
        }
        V_Contour topo;
        run.frames(topo, 4 * V_Contour::kFramesPerRow - 1, 1.0f / 60);
        const Gfx& g = run.frame(topo, 1.0f / 60);
        // Each level has its own colour: count the distinct ones among the lines.
        std::vector<lirntest::Vertex> levels;
        for (size_t i = 0; i < lirntest::vertexCount(g); ++i)
        {
            const auto v = lirntest::vertexAt(g, i);
            auto same = [&v](const lirntest::Vertex& q)
            { return std::fabs(q.r - v.r) + std::fabs(q.g - v.g) + std::fabs(q.b - v.b) < 1e-3f; };
            if (std::none_of(levels.begin(), levels.end(), same))
                levels.push_back(v);
        }
        EXPECT_EQ(levels.size(), 5u) << "contour levels drawn";
    }
}

TEST_F(LandscapeTrace, TopoNeedsTwoRows)
{
    VisualHarness run;
    run.loud();
    V_Contour topo;
    // A row is the mean of several frames: nothing until the second row is complete.
    run.frames(topo, 2 * V_Contour::kFramesPerRow - 2, 1.0f / 60);
    EXPECT_TRUE(run.frame(topo, 1.0f / 60).vertices.empty());
    EXPECT_FALSE(run.frame(topo, 1.0f / 60).vertices.empty());
}

TEST_F(LandscapeTrace, HistoriesStopAtTheirCaps)
{
    VisualHarness run;
    run.loud();
    V_Floor seabed;
    V_Ridges skyline;
    V_Terrain mesa;
    V_Contour topo;
    V_Tide tide;
    for (int i = 0; i < 1000; ++i)
        for (Content* v :
             std::initializer_list<Content*> { &seabed, &skyline, &mesa, &topo, &tide })
            run.frame(*v, 1.0f / 60);
    EXPECT_EQ(seabed.rows.size(), 16);
    EXPECT_EQ(skyline.rows.size(), 26);
    EXPECT_EQ(mesa.rows.size(), 36);
    EXPECT_EQ(topo.rows.size(), 36);
    EXPECT_EQ(tide.envelope.size(), 900);
}

TEST_F(LandscapeTrace, SilenceRaisesTheAutomaticGains)
{
    VisualHarness run;
    V_Tide tide;
    V_Stereo scatter;
    V_Glyph glyph;
    for (Content* v : std::initializer_list<Content*> { &tide, &scatter, &glyph })
        run.frames(*v, 1500, 1.0f / 60);
    EXPECT_NEAR(tide.gain, 8.0f, 1e-3f);
    EXPECT_NEAR(scatter.gain, 30.0f, 1e-3f);
    EXPECT_NEAR(glyph.gain, 30.0f, 1e-3f);
}

TEST_F(LandscapeTrace, LoomStringsSettleApartInSilence)
{
    VisualHarness run;
    V_Loom loom;
    run.frames(loom, 600, 1.0f / 60);
    // No drive reads as -0.25, which pushes odd strings left and even ones right.
    const float rest = 0.015f * std::min(run.w, run.h);
    for (int i = 0; i < V_Loom::kStrings; ++i)
        EXPECT_NEAR(loom.disp[i], i % 2 == 1 ? -rest : rest, 0.01f) << i;
}

TEST_F(LandscapeTrace, LoomStaysFiniteAtLongStepsAndUnchangedAt60Fps)
{
    // An offline film at 10 frames/s and speed 2.3 or more steps 0.23 s and longer at once.
    for (float dt : { 0.23f, 0.5f, 2.0f })
    {
        VisualHarness run;
        run.loud();
        V_Loom loom;
        run.frames(loom, 100, dt);
        for (int i = 0; i < V_Loom::kStrings; ++i)
        {
            ASSERT_TRUE(std::isfinite(loom.disp[i])) << dt << " string " << i;
            const float c = run.features.bandLevel[95 * i / 63];
            const float rest = (i % 2 == 1 ? 1.0f : -1.0f) * (c - 0.25f) * 2.4f * 600 / 40;
            EXPECT_NEAR(loom.disp[i], rest, 0.01f) << dt << " string " << i;
        }
    }

    // A frame at 60 frames/s is exactly one step of the spring.
    V_Loom loom;
    float force[V_Loom::kStrings], disp[V_Loom::kStrings], vel[V_Loom::kStrings];
    for (int i = 0; i < V_Loom::kStrings; ++i)
    {
        force[i] = 30.0f * std::sin(static_cast<float>(i));
        loom.disp[i] = disp[i] = 0.5f * static_cast<float>(i % 7);
        loom.vel[i] = vel[i] = -0.3f * static_cast<float>(i % 5);
    }
    const float dt = 1.0f / 60;
    loom.moveStrings(force, dt);
    for (int i = 0; i < V_Loom::kStrings; ++i)
    {
        vel[i] += (-40.0f * disp[i] - 4.5f * vel[i] + force[i]) * dt;
        disp[i] += vel[i] * dt;
        EXPECT_EQ(loom.disp[i], disp[i]) << i;
        EXPECT_EQ(loom.vel[i], vel[i]) << i;
    }
}

TEST_F(LandscapeTrace, TideShowsAtLeastSixtyColumns)
{
    VisualHarness run;
    run.loud();
    run.w = 50; // narrower than 120 ui
    V_Tide tide;
    run.frames(tide, 99, 1.0f / 60);
    // Two rects of two triangles a column.
    EXPECT_EQ(lirntest::vertexCount(run.frame(tide, 1.0f / 60)), 60u * 2 * 6);
}
