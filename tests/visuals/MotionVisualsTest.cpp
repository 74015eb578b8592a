// The particle, geometric and organic visuals as a table: each draws, allocates nothing once
// warm, and draws the same twice from the same features.
#include "AllocationCounter.h"
#include "DrumScript.h"
#include "ParticleVisuals.h"
#include "TraceVisuals.h"
#include "VisualHarness.h"
#include "VisualRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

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

constexpr double kThirtyDays = 30.0 * 24 * 3600;

// Whether the picture changes when only the clock moves on by a frame: drawn with dt 0, so
// nothing that follows dt moves. Nothing when it changes while the clock stands (it draws
// noise).
std::optional<bool> movesWithTheClock(lirn::Content& v, double at)
{
    VisualHarness h;
    h.loud();
    h.time = at - 1.0;
    h.frames(v, 60, kDt);
    h.time = at;
    const auto still = h.frame(v, 0).vertices;
    h.time = at;
    if (h.frame(v, 0).vertices != still)
        return std::nullopt;
    h.time = at + kDt;
    return h.frame(v, 0).vertices != still;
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

TEST(MotionVisuals, AfterThirtyDaysTheClockMovesWhatItMovedAtTheStart)
{
    ASSERT_NE(glSession(), nullptr);
    int clockDriven = 0;
    for (const auto& row : lirn::visualFamily())
    {
        auto early = lirn::createContent(row.id), late = lirn::createContent(row.id);
        if (early == nullptr || movesWithTheClock(*early, 10.0) != true)
            continue;
        ++clockDriven;
        EXPECT_EQ(movesWithTheClock(*late, kThirtyDays), true) << row.name;
    }
    EXPECT_GE(clockDriven, 15) << "many visuals turn with the clock";
}

TEST(MotionVisuals, PhasesSummedFrameByFrameStillAdvanceAfterThirtyDays)
{
    ASSERT_NE(glSession(), nullptr);
    // What a float would have summed in thirty days at about a radian a second.
    const auto late = static_cast<float>(0.9 * kThirtyDays);
    VisualHarness h;
    h.loud();

    lirn::V_Comet comet;
    comet.phase = late;
    h.frame(comet, kDt);
    const auto head = comet.path.back();
    h.frame(comet, kDt);
    EXPECT_TRUE(comet.path.back().x != head.x || comet.path.back().y != head.y) << "streak";

    lirn::V_Orbit orbit;
    orbit.primed = true;
    orbit.angle.fill(late);
    h.frame(orbit, kDt);
    const auto angles = orbit.angle;
    h.frame(orbit, kDt);
    for (size_t i = 0; i < angles.size(); ++i)
        EXPECT_NE(orbit.angle[i], angles[i]) << "satellite body " << i;

    lirn::V_Harmonograph pendulum;
    std::fill(std::begin(pendulum.ph), std::end(pendulum.ph), late);
    h.frame(pendulum, kDt);
    const auto first = h.frame(pendulum, kDt).vertices;
    h.time -= kDt; // the same clock: only the summed phases move the figure
    EXPECT_NE(h.frame(pendulum, kDt).vertices, first) << "pendulum";
}

TEST(MotionVisuals, NebulaDotsStayEvenlySpreadWithoutSeamsAtTheWrap)
{
    // Fifteen seconds of music in a portrait tile: the flow must neither gather the dots along
    // its lines inside the tile nor in strips at the edges where it wraps.
    VisualHarness h;
    h.w = 540;
    h.h = 960;
    h.loud();
    lirn::V_Nebula v;
    h.frames(v, 899, kDt);
    const lirn::Gfx& g = h.frame(v, kDt);
    constexpr int kCols = 6, kRows = 8;
    std::array<int, kCols * kRows> cells {};
    const size_t n = vertexCount(g);
    for (size_t i = 0; i < n; ++i)
    {
        const auto p = vertexAt(g, i);
        const int c = std::clamp(static_cast<int>((p.x - h.x) / h.w * kCols), 0, kCols - 1);
        const int r = std::clamp(static_cast<int>((p.y - h.y) / h.h * kRows), 0, kRows - 1);
        ++cells[static_cast<size_t>(r * kCols + c)];
    }
    const float mean = static_cast<float>(n) / static_cast<float>(cells.size());
    EXPECT_LT(static_cast<float>(*std::max_element(cells.begin(), cells.end())), 2.0f * mean);
    for (int side : { 0, kCols - 1 })
    {
        int column = 0;
        for (int r = 0; r < kRows; ++r)
            column += cells[static_cast<size_t>(r * kCols + side)];
        EXPECT_LT(static_cast<float>(column), 1.5f * mean * kRows) << "edge column " << side;
    }
}

namespace
{
// Drums with noise in the waves: a snare or hi-hat zigzags many times a pixel, both channels
// alike as in a mono mix.
void noisyFrame(lirn::Features& f, int frame)
{
    drumFrame(f, frame);
    uint32_t seed = 12345u + static_cast<uint32_t>(frame);
    for (int i = 0; i < lirn::Features::kWaveSize; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        f.waveL[i] = f.waveR[i] = f.waveMono[i] = 0.5f * f.waveL[i] + 0.8f * noise;
    }
}

// A spectrum of steep steps: every ridge of a history has its cliffs at the same bands.
void cliffFrame(lirn::Features& f, int frame)
{
    drumFrame(f, frame);
    for (int k = 0; k < lirn::Features::kBands; ++k)
        f.bandLevel[k] = (k / 6) % 2 == 0 ? 0.9f : 0.1f;
}
} // namespace

TEST(CrowdedLines, ZigzagsInANarrowTileAddUpToALineNotToWhite)
{
    auto* session = glSession();
    ASSERT_NE(session, nullptr);
    // 180 px wide, several strokes a pixel: cardio's ring-down, topo's contours, trail's true-peak
    // history, trace's and corona's noisy waves, skyline's stacked cliffs and loom's strings.
    const struct
    {
        int id;
        void (*feed)(lirn::Features&, int);
    } cases[] = { { 27, drumFrame }, { 15, drumFrame }, { 38, drumFrame }, { 4, noisyFrame },
                  { 3, noisyFrame }, { 2, cliffFrame }, { 34, drumFrame } };
    // candy and paper: pale, the first to glow white.
    for (int palette : { 0, 7 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(nameOf(c.id)) + " in " + lirn::paletteAt(palette).name);
            auto v = lirn::createContent(c.id);
            VisualHarness h;
            h.palette = &lirn::paletteAt(palette);
            h.x = 0;
            h.y = 0;
            h.w = 180;
            h.h = 320;
            for (int i = 0; i < 600; ++i)
            {
                lirn::HistEvent e;
                e.truePeakDb = i % 5 == 0 ? -2.0f : -12.0f - static_cast<float>(i % 3); // a beat
                h.meters.history.push_back(e);
            }
            for (int frame = 0; frame < 200; ++frame)
            {
                c.feed(h.features, frame);
                h.frame(*v, kDt);
            }
            builtGfx().beginScene(kGlWidth, kGlHeight);
            lirn::Gfx& g = h.frame(*v, kDt);
            g.endScene(*h.palette, 1.05f, 0, 0, session->targetFramebuffer(), kGlWidth, kGlHeight);
            const auto image = session->readFrame();
            int white = 0;
            for (int y = 0; y < 320; ++y)
                for (int x = 0; x < 180; ++x)
                {
                    const auto p = pixelAt(image, x, y);
                    white += std::min({ p.r, p.g, p.b }) >= 250 ? 1 : 0;
                }
            EXPECT_LT(white, 0.02 * 180 * 320) << "of the tile's pixels pure white";
        }
}
