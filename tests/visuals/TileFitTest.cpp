// The figures that the tile's scissor would cut: each stays inside its tile, portrait and
// landscape, through a quiet opening and the drum hits that follow it.
#include "VisualHarness.h"
#include "VisualRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace lirn;
using lirntest::VisualHarness;

namespace
{
class TileFit : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(lirntest::glSession(), nullptr); }
};

/** Two quiet seconds, then a full-scale hit every half second over a louder bed. */
void drive(VisualHarness& run, float t)
{
    const bool quiet = t < 2.0f;
    const float sinceHit = std::fmod(t, 0.5f);
    const float hit = quiet ? 0.0f : std::exp(-sinceHit / 0.06f);
    const float amp = quiet ? 0.03f : 0.35f + 0.65f * hit;
    for (int k = 0; k < Features::kBands; ++k)
    {
        const float shape = 0.5f + 0.5f * std::fabs(std::sin(0.13f * static_cast<float>(k)));
        const float v = quiet ? 0.05f * shape : std::min(shape * (0.7f + 0.4f * hit), 1.0f);
        run.features.bandLevel[k] = run.features.bandSlow[k] = run.features.bandRaw[k] = v;
        run.features.bandPeak[k] = std::min(v + 0.1f, 1.0f);
    }
    run.wave(amp, 0.8f * amp);
    run.features.level = run.features.energy = quiet ? 0.05f : 0.6f + 0.4f * hit;
    run.features.bass = run.features.low = run.features.mid = run.features.high = amp;
}

struct Box
{
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

/** The extent of the vertices that show at all. */
Box visibleBox(const Gfx& g)
{
    Box b;
    for (size_t i = 0; i < lirntest::vertexCount(g); ++i)
    {
        const auto v = lirntest::vertexAt(g, i);
        // Faint vertices and the opaque background fills that hide what lies behind them.
        if (v.a < 0.03f || v.r + v.g + v.b < 0.02f)
            continue;
        b.x0 = std::min(b.x0, v.x);
        b.x1 = std::max(b.x1, v.x);
        b.y0 = std::min(b.y0, v.y);
        b.y1 = std::max(b.y1, v.y);
    }
    return b;
}
} // namespace

TEST_F(TileFit, FiguresStayInsideTheirTile)
{
    // Tide scrolls across the tile's full width; only its height must fit.
    const struct
    {
        int id;
        bool fullWidth;
    } contents[] = { { 0, false }, { 2, false },  { 5, false }, { 6, false },
                     { 7, false }, { 26, false }, { 30, true }, { 35, false } };
    const struct
    {
        float w, h;
    } shapes[] = { { 180, 320 }, { 367, 227 }, { 540, 960 }, { 1100, 680 } };
    for (const auto& [id, fullWidth] : contents)
        for (const auto& s : shapes)
        {
            SCOPED_TRACE(std::string(kVisualRows[id].name) + " " + std::to_string(int(s.w)) + "x" +
                         std::to_string(int(s.h)));
            VisualHarness run;
            run.w = s.w;
            run.h = s.h;
            auto v = createContent(id);
            Box worst;
            for (int frame = 0; frame < 360; ++frame)
            {
                drive(run, static_cast<float>(run.time));
                const Box b = visibleBox(run.frame(*v, 1.0f / 60));
                worst = { std::min(worst.x0, b.x0), std::min(worst.y0, b.y0),
                          std::max(worst.x1, b.x1), std::max(worst.y1, b.y1) };
            }
            // A margin of a hundredth of the shorter side on every edge.
            const float margin = 0.01f * std::min(s.w, s.h), side = fullWidth ? 0.0f : margin;
            EXPECT_TRUE(worst.x0 >= run.x + side && worst.y0 >= run.y + margin &&
                        worst.x1 <= run.x + run.w - side && worst.y1 <= run.y + run.h - margin)
                << "left " << worst.x0 - run.x << " top " << worst.y0 - run.y << " right "
                << run.x + run.w - worst.x1 << " bottom " << run.y + run.h - worst.y1;
        }
}
