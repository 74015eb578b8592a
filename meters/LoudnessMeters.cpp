/*
 * Draws the loudness tiles. M_Loudness shows momentary, short-term and integrated loudness as
 * large figures, stacked in tall tiles or side by side in wide ones, followed by a wrapping row of
 * LRA, PLR and maximum short-term, and the selected target with the integrated difference. Tapping
 * the target row steps targetIndex, and RESET goes to MBase::action. M_LoudHist plots recent
 * momentary and short-term values between -42 and 0 LUFS, with a grid, the target as a dashed line
 * and the integrated level as a solid line whose figure steps aside from the target label.
 */
#include "LoudnessMeters.h"

#include "Gfx.h"
#include "MeterData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace lirn
{
namespace
{
// Grid levels inside the -42 to 0 LUFS range of loudHistY.
constexpr float kHistGrid[] = { -36, -30, -24, -18, -12, -6, 0 };

// Field selectors passed to curveFromHist as plain function pointers.
float momentaryOf(const HistEvent& e)
{
    return e.momentary;
}

float shortTermOf(const HistEvent& e)
{
    return e.shortTerm;
}
} // namespace

void M_Loudness::draw(Ctx& ctx)
{
    beginMeter(ctx);
    const MeterData& md = *ctx.meters;
    const Palette& p = *ctx.palette;
    const float u = ctx.ui, x = ctx.x, y = ctx.y, w = ctx.w, h = ctx.h;

    // Tall when the height is more than 1/1.1 of the width; a 300 by 280 tile gives 308 > 300, so
    // it is tall.
    const bool tall = 1.1f * h > w;
    // A tall tile uses min(16% h, 22% w), a wide one min(11% w, 30% h), never below 14u; a 600u by
    // 200u tile gives min(66u, 60u) = 60u.
    const float size =
        std::max(tall ? std::min(0.16f * h, 0.22f * w) : std::min(0.11f * w, 0.3f * h), 14 * u);
    const float m = 18 * u;
    // Row step of the tall layout: the figure's height plus room for its name.
    const float rs = 1.05f * size + 22 * u;

    const struct
    {
        const char* name;
        float value;
        RGB colour;
        float alpha;
    } blocks[] = { { "MOMENTARY", md.momentary, kText, 0.9f },
                   { "SHORT TERM", md.shortTerm, kText, 0.9f },
                   { "INTEGRATED", md.integrated, readingColour(p, 0.5f), 1.0f } };
    for (int k = 0; k < 3; ++k)
    {
        const auto& b = blocks[k];
        const float fk = static_cast<float>(k);
        // Wide layout: each block starts at its own third of the inner width.
        const float bx = tall ? x + m : x + m + fk * (w - 2 * m) / 3;
        const float ly = tall ? y + m + fk * rs : y + m;
        const float vy = tall ? ly + 13 * u : y + m + 14 * u;
        label(ctx, b.name, bx, ly, 10 * u, 0.45f);
        figure(ctx, reading(b.value, 1), bx, vy, size, b.colour, b.alpha);
    }

    // Stats start below the third block when tall, or below the figure row when wide.
    float sy = tall ? y + m + 3 * rs : y + m + 14 * u + 1.25f * size;
    const float valueSize = 11 * u;
    float cursor = x + m;
    // A stat that would run off the tile starts a new line.
    auto stat = [&](const char* name, const char* value)
    {
        // The stat's width is its name, a 5u gap and its value.
        const float width =
            labelWidth(ctx, name, 10 * u) + 5 * u + figureWidth(ctx, value, valueSize);
        // Wraps only when the line already holds a stat, so one stat wider than the tile still
        // gets a line of its own.
        if (cursor > x + m && cursor + width > x + w - m)
        {
            cursor = x + m;
            sy += captionPx(ctx, valueSize) + 6 * u;
        }
        // label and figure return their advances, which move the cursor along the line.
        cursor += label(ctx, name, cursor, sy + 2 * u, 10 * u, 0.45f) + 5 * u;
        cursor += figure(ctx, value, cursor, sy, valueSize, kText, 0.92f) + 14 * u;
    };
    std::snprintf(fmtBuf, sizeof(fmtBuf), "%.1f", static_cast<double>(md.lra));
    stat("LRA", fmtBuf);
    // PLR means nothing until there is an integrated level.
    stat("PLR", isAbsent(md.integrated) ? reading(kSilentDb, 1) : difference(md.plr, 1));
    stat("MAX S", reading(md.shortTermMax, 1));

    // Baseline of the bottom target row.
    const float ty = y + h - m - 14 * u;
    const Target& target = targetAt(md.targetIndex);
    char name[48];
    // The name is copied into a local buffer (at most 47 characters) and uppercased there, leaving
    // the target table unchanged.
    std::snprintf(name, sizeof(name), "%s", target.name);
    for (char* c = name; *c != 0; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    float tx = x + m;
    tx += label(ctx, name, tx, ty + 2 * u, 10 * u, 0.6f) + 8 * u;
    if (targetExists(target))
    {
        std::snprintf(fmtBuf, sizeof(fmtBuf), "%.0f LUFS", static_cast<double>(target.lufs));
        tx += figure(ctx, fmtBuf, tx, ty, 11 * u, kText, 0.6f) + 12 * u;
        if (! isAbsent(md.integrated))
        {
            // A positive difference means louder than the target.
            const float d = md.integrated - target.lufs;
            // On target reads "+0.0 LU", never "-0.0 LU".
            std::snprintf(fmtBuf, sizeof(fmtBuf), "%+.1f LU",
                          static_cast<double>(std::fabs(d) < 0.05f ? 0.0f : d));
            // Too narrow for one line: the difference sits above the target.
            const bool above = tx + figureWidth(ctx, fmtBuf, 11 * u) > x + w - m;
            figure(ctx, fmtBuf, above ? x + m : tx,
                   above ? ty - captionPx(ctx, 11 * u) - 4 * u : ty, 11 * u, targetDiffColour(p, d),
                   1.0f);
        }
    }
    // The whole width around the target row is one hit region, 30u tall from 8u above it.
    ctx.hit(x, ty - 8 * u, w, 30 * u, kActionNextTarget);

    label(ctx, "RESET", x + w - m, y + m, 10 * u, 0.35f, 2);
    ctx.hit(x + w - m - 50 * u, y, 50 * u + m, 30 * u, kActionReset);
}

// The index wraps, so the last target is followed by target 0.
void M_Loudness::action(int action, CanvasControls& controls)
{
    if (action == kActionNextTarget)
        controls.targetIndex.store((controls.targetIndex.load() + 1) % kNumTargets);
    else
        MBase::action(action, controls);
}

void M_LoudHist::draw(Ctx& ctx)
{
    beginMeter(ctx);
    Gfx& g = ctx.gfx;
    const MeterData& md = *ctx.meters;
    const Palette& p = *ctx.palette;
    const float u = ctx.ui, x = ctx.x, y = ctx.y, w = ctx.w, h = ctx.h;

    title(ctx, "LOUDNESS", 16 * u);
    // Leaves 22u left of the plot for the grid labels.
    const float px = x + 16 * u + 22 * u;
    // The right margin holds "TARGET" and the integrated figure at any text size.
    const float side =
        std::max(labelWidth(ctx, "TARGET", 8 * u), figureWidth(ctx, "-88.8", 10 * u));
    // The right margin is at least 66u and always wide enough for "TARGET" or the integrated
    // figure plus 26u.
    const float pw = w - 32 * u - std::max(66 * u, side + 26 * u);
    // plotTop keeps the top grid label below the header caption.
    const float py = plotTop(ctx, y + 32 * u, y + 16 * u + captionPx(ctx, 10 * u));
    const float ph = y + h - 30 * u - py;
    auto yOf = [&](float v) { return loudHistY(v, py, ph); };

    // One history slot per u of plot width, 120 to 3000 slots, labelled at ten slots per second; a
    // 400u plot reads "LAST 40 S".
    const int count = historySpan(pw, u);
    std::snprintf(fmtBuf, sizeof(fmtBuf), "LAST %.0f S", count / 10.0);
    label(ctx, fmtBuf, x + w - 16 * u, cornerY(ctx, "LOUDNESS", fmtBuf, 16 * u), 10 * u, 0.35f, 2);

    for (float v : kHistGrid)
    {
        g.rect(px, yOf(v), pw, 1, kText, 0.08f);
        std::snprintf(fmtBuf, sizeof(fmtBuf), "%.0f", static_cast<double>(v));
        lineTick(ctx, fmtBuf, px - 6 * u, yOf(v), 2);
    }

    const Target& target = targetAt(md.targetIndex);
    // Computed before the existence check; it is only used when the target exists.
    const float targetLabelY = yOf(target.lufs) - 6 * u;
    if (targetExists(target))
    {
        const float ly = yOf(target.lufs);
        // 5u dashes every 10u, the last one cut at the plot edge.
        for (float dx = px; dx < px + pw; dx += 10 * u)
            g.rect(dx, ly, std::min(5 * u, px + pw - dx), 1, kText, 0.35f);
        label(ctx, "TARGET", px + pw + 6 * u, ly - 6 * u, 8 * u, 0.35f);
    }

    // Momentary is drawn thin and faint, and short-term brighter and thicker over it, both on the
    // same -42 to 0 range as the grid.
    curveFromHist(ctx, px, py, pw, ph, -42, 0, momentaryOf, count, readingColour(p, 0.15f), 0.35f,
                  1);
    curveFromHist(ctx, px, py, pw, ph, -42, 0, shortTermOf, count, readingColour(p, 0.65f), 0.95f,
                  1.5f);

    if (! isAbsent(md.integrated))
    {
        const float ly = yOf(md.integrated);
        g.rect(px, ly, pw, 1.5f * u, readingColour(p, 0.95f), 0.7f);
        // Near the target the figure steps above or below "TARGET" instead of over it.
        const float step = captionPx(ctx, 10 * u) + 2 * u;
        // Example: the target label is at 100 and the step is 12; if the integrated figure would
        // sit at 105 and is louder than the target, it moves to 88.
        float fy = ly - 6 * u;
        if (targetExists(target) && std::fabs(fy - targetLabelY) < step)
            fy = md.integrated >= target.lufs ? targetLabelY - step : targetLabelY + step;
        figure(ctx, reading(md.integrated, 1), px + pw + 6 * u, fy, 10 * u, readingColour(p, 0.95f),
               0.9f);
    }
    // The dot at the right edge marks the current short-term value.
    if (! isAbsent(md.shortTerm))
        g.dot(px + pw, yOf(md.shortTerm), 2.5f * u, readingColour(p, 0.65f), 1.0f);
}

} // namespace lirn
