// Where the stereo traces put left, right, mono and anti-phase signals.
#include "TraceVisuals.h"
#include "VisualHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace lirn;
using lirntest::vertexAt;
using lirntest::vertexCount;
using lirntest::VisualHarness;

namespace
{
struct Channels
{
    const char* name;
    float left, right;
};
constexpr Channels kLeftOnly { "left only", 0.5f, 0.0f }, kRightOnly { "right only", 0.0f, 0.5f };

/** Largest value of `measure` over the vertices whose colour passes `pick`. */
float largest(const Gfx& g, const std::function<bool(const lirntest::Vertex&)>& pick,
              const std::function<float(const lirntest::Vertex&)>& measure)
{
    float best = 0.0f;
    for (size_t i = 0; i < vertexCount(g); ++i)
    {
        const auto v = vertexAt(g, i);
        if (pick(v))
            best = std::max(best, measure(v));
    }
    return best;
}

// With the red-green-blue palette: the left channel is drawn reddish, the right bluish.
bool reddish(const lirntest::Vertex& v)
{
    return v.r > v.g && v.r > v.b;
}
bool bluish(const lirntest::Vertex& v)
{
    return v.b > v.g && v.b > v.r;
}
} // namespace

TEST(StereoTrace, ScatterPutsLeftRightMonoAndAntiPhaseOnTheirAxes)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    // Across is side (left minus right), up is mid: left only leans to the upper right.
    const struct
    {
        Channels ch;
        float across, up; // direction of the line the dots lie on
    } cases[] = { { kLeftOnly, 1, 1 },
                  { kRightOnly, -1, 1 },
                  { { "mono", 0.4f, 0.4f }, 0, 1 },
                  { { "anti-phase", 0.4f, -0.4f }, 1, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ch.name);
        VisualHarness run;
        run.wave(c.ch.left, c.ch.right);
        V_Stereo scatter;
        const Gfx& g = run.frame(scatter, 1.0f / 60);
        ASSERT_EQ(vertexCount(g), 3000u * 6);
        // Side spans the tile's width and mid its height.
        const float across = c.across * run.w, up = c.up * run.h, n = std::hypot(across, up);
        float spread = 0.0f;
        for (size_t dot = 0; dot < 3000; ++dot)
        {
            // A dot is a quad: its centre is halfway between two opposite corners.
            const auto a = vertexAt(g, 6 * dot), b = vertexAt(g, 6 * dot + 2);
            const float dx = 0.5f * (a.x + b.x) - run.cx(), dy = run.cy() - 0.5f * (a.y + b.y);
            EXPECT_NEAR((dx * up - dy * across) / n, 0.0f, 0.01f) << "off its line";
            spread = std::max(spread, std::fabs((dx * across + dy * up) / n));
        }
        EXPECT_GT(spread, 0.3f * run.h) << "along its line, most of the way to the edge";
    }
}

TEST(StereoTrace, TraceAndCoronaDrawEachChannelInItsOwnLine)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    for (const Channels& ch : { kLeftOnly, kRightOnly })
    {
        SCOPED_TRACE(ch.name);
        VisualHarness run;
        run.wave(ch.left, ch.right);
        const bool left = ch.left > 0;

        V_Scope trace;
        const Gfx& g = run.frame(trace, 1.0f / 60);
        auto swing = [&](const lirntest::Vertex& v) { return std::fabs(v.y - run.cy()); };
        // A flat line still has half its width (and the anti-aliasing fringe) either side.
        EXPECT_GT(largest(g, reddish, swing), left ? 0.1f * run.h : 0.0f);
        EXPECT_LT(largest(g, reddish, swing), left ? run.h : 3.0f);
        EXPECT_GT(largest(g, bluish, swing), left ? 0.0f : 0.1f * run.h);
        EXPECT_LT(largest(g, bluish, swing), left ? 3.0f : run.h);

        V_Ring corona;
        const Gfx& r = run.frame(corona, 1.0f / 60);
        const float R = 0.3f * std::min(run.w, run.h);
        auto off = [&](const lirntest::Vertex& v)
        { return std::fabs(std::hypot(v.x - run.cx(), v.y - run.cy()) - R); };
        EXPECT_GT(largest(r, reddish, off), left ? 0.1f * R : 0.0f);
        EXPECT_LT(largest(r, reddish, off), left ? R : 3.0f);
        EXPECT_GT(largest(r, bluish, off), left ? 0.0f : 0.1f * R);
        EXPECT_LT(largest(r, bluish, off), left ? 3.0f : R);
    }
}
