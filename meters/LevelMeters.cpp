/*
 * Draws two meter tiles from the MeterData snapshot in ctx. M_Level shows L and R sample peak and
 * RMS as vertical bars on a -60 to +3 dB scale, with hold marks, hold readouts and clip lamps.
 * M_TruePeak shows the highest true peak as a large figure above horizontal L and R bars on a -36
 * to +3 dB scale, with holds and the target's ceiling. Text is formatted into the shared fmtBuf
 * through reading and formatCount, so each string is drawn before the next one is formatted. The
 * reset hit regions become a meterReset request through MBase::action.
 */
#include "LevelMeters.h"

#include "Gfx.h"
#include "MeterData.h"

#include <algorithm>
#include <cstdio>

namespace lirn
{
namespace
{
// Tick levels for the level bars; all of them fall inside the -60 to +3 dB range of levelBarY, so
// none is clamped.
constexpr float kLevelTicks[] = { 0, -6, -12, -18, -24, -36, -48, -60 };
// In the order they keep their labels when the scale is crowded.
constexpr float kTruePeakTicks[] = { 0, -36, -12, -24, -6, 3, -18, -3 };
} // namespace

void M_Level::draw(Ctx& ctx)
{
    beginMeter(ctx);
    Gfx& g = ctx.gfx;
    const MeterData& m = *ctx.meters;
    const Palette& p = *ctx.palette;
    const float u = ctx.ui, x = ctx.x, y = ctx.y, w = ctx.w, h = ctx.h;

    const float gap = 8 * u;
    // Each bar takes 13% of the tile width, kept between 8u and 42u; a 200u wide tile gives 26u
    // bars.
    const float bw = std::clamp(0.13f * w, 8 * u, 42 * u);
    // The bar pair plus its gap is centred, then moved 10u right to leave room for the tick labels
    // on the left.
    const float x0 = x + w / 2 - bw - gap / 2 + 10 * u;
    const float x1 = x0 + bw + gap;
    // Space above the bars holds the hold readout drawn at y + 16u; space below holds the L and R
    // letters at bottom + 5u.
    const float top = y + 16 * u + 22 * u;
    const float bottom = y + h - 16 * u - 16 * u;
    // Maps -60 dB to bottom and +3 dB to top; 0 dB sits 60/63 of the way up.
    auto yOf = [&](float v) { return levelBarY(v, top, bottom); };

    for (float v : kLevelTicks)
    {
        // Each grid line runs from 6u left of the first bar to the right edge of the second bar.
        g.rect(x0 - 6 * u, yOf(v), (x1 + bw) - (x0 - 6 * u), 1, kText, 0.1f);
        std::snprintf(fmtBuf, sizeof(fmtBuf), "%.0f", static_cast<double>(v));
        lineTick(ctx, fmtBuf, x0 - 10 * u, yOf(v), 2);
    }

    const struct
    {
        float bx, rms, peak, hold;
        int64_t clips;
        const char* letter;
    } channels[] = { { x0, m.rmsL, m.peakL, m.holdL, m.clipsL, "L" },
                     { x1, m.rmsR, m.peakR, m.holdR, m.clipsR, "R" } };
    for (const auto& c : channels)
    {
        g.rect(c.bx, top, bw, bottom - top, kText, 0.05f);
        const float yp = yOf(c.peak), yr = yOf(c.rms);
        // The faint peak body is drawn first and the brighter RMS body over it, so RMS, which is
        // normally lower, stays visible inside the peak body.
        g.rectGrad(c.bx, yp, bw, bottom - yp, barColour(p, 0.8f), 0.28f, barColour(p, 0.2f), 0.1f,
                   true);
        g.rectGrad(c.bx, yr, bw, bottom - yr, barColour(p, 0.7f), 0.95f, barColour(p, 0.15f), 0.6f,
                   true);
        g.rect(c.bx, yp - u, bw, 2 * u, readingColour(p, 0.95f), 0.95f);
        // An absent hold draws no mark, but the readout below is still drawn and shows dashes
        // through reading.
        if (! isAbsent(c.hold))
            g.rect(c.bx, yOf(c.hold) - 0.5f * u, bw, 1.2f * u, holdMarkColour(c.hold), 0.9f);
        // The readout turns to the danger colour above -0.1 dB, while the mark does so only above
        // 0 dB.
        figure(ctx, reading(c.hold, 1), c.bx + bw / 2, y + 16 * u, 11 * u,
               holdReadoutColour(c.hold), 0.85f, 1);
        label(ctx, c.letter, c.bx + bw / 2, bottom + 5 * u, 10 * u, 0.5f, 1);
        // Each channel lights its own lamp above its bar once it has clipped.
        if (c.clips > 0)
            g.rect(c.bx, top - 4 * u, bw, 2 * u, kDanger, 0.9f);
    }

    // Clipped samples, told apart by name from the true-peak meter's overs.
    const int64_t clips = m.clipsL + m.clipsR;
    // The count and its reset target appear only after a clip, for example "1 CLIP" or "3 CLIPS";
    // the hit region covers the top-right 106u by 30u.
    if (clips > 0)
    {
        label(ctx, formatCount(fmtBuf, sizeof(fmtBuf), clips, "CLIP"), x + w - 16 * u, y + 16 * u,
              10 * u, 0.7f, 2);
        ctx.hit(x + w - 16 * u - 90 * u, y, 90 * u + 16 * u, 30 * u, kActionReset);
    }
}

void M_TruePeak::draw(Ctx& ctx)
{
    beginMeter(ctx);
    Gfx& g = ctx.gfx;
    const MeterData& m = *ctx.meters;
    const Palette& p = *ctx.palette;
    const float u = ctx.ui, x = ctx.x, y = ctx.y, w = ctx.w, h = ctx.h;

    title(ctx, "TRUE PEAK", 16 * u);
    // The readout is 22% of the tile height, capped at 34u.
    const float s = std::min(0.22f * h, 34 * u);
    const float readoutY = y + 16 * u + 14 * u;
    // The returned advance places the unit just after the figure.
    const float adv = figure(ctx, reading(m.truePeakMax, 2), x + 16 * u, readoutY, s,
                             truePeakColour(m.truePeakMax), 0.95f);
    // The unit goes under the figure when the tile is too narrow for it beside.
    if (x + 16 * u + adv + 8 * u + labelWidth(ctx, "dBTP MAX", 10 * u) <= x + w - 16 * u)
        label(ctx, "dBTP MAX", x + 16 * u + adv + 8 * u, readoutY + 0.55f * s, 10 * u, 0.45f);
    else
        label(ctx, "dBTP MAX", x + 16 * u, readoutY + 1.05f * s, 10 * u, 0.45f);

    // cornerY drops the count one caption line when it cannot share a line with the title.
    if (m.truePeakOvers > 0)
    {
        formatCount(fmtBuf, sizeof(fmtBuf), m.truePeakOvers, "OVER");
        label(ctx, fmtBuf, x + w - 16 * u, cornerY(ctx, "TRUE PEAK", fmtBuf, 16 * u), 10 * u, 0.8f,
              2);
    }

    // Bar height is 10% of the tile, kept between 6u and 26u; R sits at 58% of the height, with L
    // one bar and 10u above it.
    const float bh = std::clamp(0.1f * h, 6 * u, 26 * u);
    const float yR = y + 0.58f * h;
    const float yL = yR - bh - 10 * u;
    // The scale starts 30u in, leaving room for the L and R letters at x + 16u.
    const float sx = x + 16 * u + 14 * u;
    const float sw = (x + w - 16 * u) - sx;
    auto xOf = [&](float v) { return truePeakX(v, sx, sw); };

    // Grid lines are drawn for every tick, but a label is kept only if it is more than 4u from
    // every label already taken, so crowded scales keep the earlier entries of kTruePeakTicks.
    LabelRow row;
    for (float v : kTruePeakTicks)
    {
        const float px = xOf(v);
        g.rect(px, yL - 4 * u, 1, (yR + bh + 4 * u) - (yL - 4 * u), kText, 0.1f);
        std::snprintf(fmtBuf, sizeof(fmtBuf), "%.0f", static_cast<double>(v));
        const float half = figureWidth(ctx, fmtBuf, 9 * u) / 2;
        if (row.take(px - half, px + half, 4 * u))
            tickLabel(ctx, fmtBuf, px, yR + bh + 8 * u, 1);
    }

    // The ceiling mark spans both bars plus margins and is drawn only for a target that exists.
    const Target& target = targetAt(m.targetIndex);
    if (targetExists(target))
    {
        // Centred on the ceiling, so the mark reads true at every size.
        g.rect(xOf(target.ceiling) - 0.75f * u, yL - 6 * u, 1.5f * u, 2 * bh + 20 * u,
               readingColour(p, 0.5f), 0.7f);
    }

    const struct
    {
        float top, level, hold;
        const char* letter;
    } bars[] = { { yL, m.truePeakL, m.truePeakHoldL, "L" },
                 { yR, m.truePeakR, m.truePeakHoldR, "R" } };
    for (const auto& b : bars)
    {
        g.rect(sx, b.top, sw, bh, kText, 0.05f);
        // The fill grows left to right from dim to bright, ending at the level's position.
        g.rectGrad(sx, b.top, xOf(b.level) - sx, bh, barColour(p, 0.15f), 0.55f,
                   barColour(p, 0.75f), 0.95f, false);
        if (! isAbsent(b.hold))
            g.rect(xOf(b.hold) - u, b.top, 2 * u, bh, truePeakColour(b.hold), 0.95f);
        label(ctx, b.letter, x + 16 * u, b.top + bh / 2 - 6 * u, 10 * u, 0.5f);
    }

    // Unlike the clip counter in M_Level, this reset region is always active.
    ctx.hit(x + w - 16 * u - 90 * u, y, 90 * u + 16 * u, 30 * u, kActionReset);
}

} // namespace lirn
