// Meter visuals that measure loudness against the chosen target.
#include "Alarm.h"
#include "Features.h"
#include "MeterBase.h"
#include "MeterData.h"
#include "MeterVisualMath.h"
#include "MeterVisualText.h"
#include "MeterVisuals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lirn
{
namespace
{
constexpr int kRiverEvents = 900; // 90 seconds of 100 ms events
} // namespace

void V_Target::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const MeterData& md = *ctx.meters;
    const Features& f = *ctx.features;
    setAdditive(g, true);

    const TargetRow row = targetRow(md.targetIndex);
    const float T = row.lufs;
    const LoudnessPicture pic = targetPicture(md, T);
    const float S = pic.shortTerm, I = pic.integrated;
    const float cx = ctx.x + 0.5f * ctx.w, cy = ctx.y + 0.5f * ctx.h;
    const float R = 0.3f * std::min(ctx.w, ctx.h);
    const float lw = ctx.lineWeight, ui = ctx.ui;
    const bool onTarget = std::fabs(S - T) <= 1.0f;

    smoothToward(blobRadius, targetRadius(S - T, R), 4.0f, ctx.dt);
    smoothToward(targetGlow, onTarget ? 1.0f : 0.0f, 3.0f, ctx.dt);

    for (int i = -16; i <= 8; i += 2)
        circle(g, cx, cy, targetRadius(static_cast<float>(i), R), 160, colour(ctx, 0.4f),
               i == 0 ? 0.35f : 0.06f, lw);

    for (int k = 0; k < 48; ++k)
    {
        const float a = kTwoPi * static_cast<float>(k) / 48.0f;
        clearLine();
        add(cx + std::cos(a) * 0.97f * R, cy + std::sin(a) * 0.97f * R);
        add(cx + std::cos(a) * 1.03f * R, cy + std::sin(a) * 1.03f * R);
        strokeOne(g, colour(ctx, 0.9f), 0.6f * targetGlow + 0.25f, 1.2f * lw, false);
    }

    // 256 points closed: the same loop as 257 with the first repeated, without a zero-length
    // closing segment that would widen the join.
    clearLine();
    for (int j = 0; j < 256; ++j)
    {
        const float a = kTwoPi * static_cast<float>(j) / 256.0f;
        const float r = blobRadius + (f.level + 0.5f) *
                                         f.waveMono[static_cast<size_t>(1536 + 2 * j)] * R * 0.08f;
        add(cx + std::cos(a) * r, cy + std::sin(a) * r);
    }
    strokeOne(g, colour(ctx, onTarget ? 0.8f : (S > T ? 0.15f : 0.5f)), 0.9f,
              (3.0f * targetGlow + 2.4f) * lw, true);

    if (targetGlow > 0.05f)
    {
        const float alphas[3] = { 0.18f, 0.09f, 0.06f };
        for (int i = 0; i < 3; ++i)
            circle(g, cx, cy, blobRadius + 3.0f * static_cast<float>(i + 1) * ui, 200,
                   colour(ctx, 0.8f), alphas[i] * targetGlow, 1.5f * lw);
    }

    // No ring for an integrated loudness that does not exist yet.
    if (! isAbsent(I))
    {
        const float ri = targetRadius(I - T, R);
        for (int k = 0; k < 30; ++k)
        {
            clearLine();
            for (int p = 0; p < 5; ++p)
            {
                const float a =
                    kTwoPi * (2.0f * static_cast<float>(k) + static_cast<float>(p) / 4.0f) / 60.0f;
                add(cx + std::cos(a) * ri, cy + std::sin(a) * ri);
            }
            strokeOne(g, colour(ctx, 0.6f), 0.45f, lw, false);
        }
    }

    // A quiet mix shrinks the rings into the readout: a plate of the background keeps it clear.
    setAdditive(g, false);
    const float plate = std::min(0.9f * R, 56.0f * ui);
    g.rect(cx - plate, cy - 14.0f * ui, 2.0f * plate, 30.0f * ui + captionSize(ctx),
           ctx.palette->bg, 0.9f);
    setAdditive(g, true);
    formatFigure(label, sizeof(label), "%.1f", md.shortTerm, "--.-");
    figure(ctx, label, cx, cy - 12.0f * ui, 22.0f * ui, 0.95f, 0.9f);
    std::snprintf(label, sizeof(label), "%s  %.0f LUFS", row.name, static_cast<double>(T));
    caption(ctx, label, cx, cy + 14.0f * ui, 0.5f);
    formatFigure(label, sizeof(label), "INTEGRATED %.1f", md.integrated, "INTEGRATED --.-");
    caption(ctx, label, cx, ctx.y + ctx.h - 18.0f * ui, 0.35f);
}

void V_River::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const MeterData& md = *ctx.meters;
    setAdditive(g, true);

    const TargetRow row = targetRow(md.targetIndex);
    const float T = row.lufs;
    const float Yt = ctx.y + 0.08f * ctx.h, Yb = ctx.y + 0.92f * ctx.h;
    const float lw = ctx.lineWeight, ui = ctx.ui;
    auto yOf = [&](float v) { return riverY(v, T, Yt, Yb); };

    clearLine();
    for (int k = 0; k <= 60; ++k)
        add(ctx.x + ctx.w * static_cast<float>(k) / 60.0f, yOf(T));
    strokeOne(g, colour(ctx, 0.85f), 0.35f, lw, false);

    // The target's label: right-aligned beside its line, above or below it, and clear of the
    // head dot (at most 9 ui across) at the line's right end.
    std::snprintf(label, sizeof(label), "%s  %.0f", row.name, static_cast<double>(T));
    const float labelRight = ctx.x + ctx.w - 23.0f * ui,
                labelLeft = labelRight - captionWidth(ctx, label);
    const float above = yOf(T) - 5.0f * ui - captionSize(ctx), below = yOf(T) + 5.0f * ui;

    const int n = static_cast<int>(md.history.size());
    const int N = std::min(n, kRiverEvents), first = n - N;
    // Each event keeps its slot, the newest at the right, on a time scale that doubles from 15
    // seconds up to 90 as the history grows: the curve is redrawn to a new scale three times
    // instead of being stretched anew every 100 ms.
    int slots = kRiverEvents;
    for (int s : { kRiverEvents / 6, kRiverEvents / 3, 2 * kRiverEvents / 3 })
        if (N <= s)
        {
            slots = s;
            break;
        }
    auto slot = [N, slots](int i)
    { return static_cast<float>(i + slots - N) / static_cast<float>(slots - 1); };
    auto event = [&](int i) -> const HistEvent&
    { return md.history[static_cast<size_t>(first + i)]; };
    // The newest column stops short of the edge by the head dot's largest radius.
    const float span = ctx.w - 10.0f * ui;
    auto xOf = [&](int i) { return ctx.x + span * slot(i); };
    // The first 300 ms after a reset have no momentary value: the river starts at the first
    // measured one rather than rising from the floor.
    int start = 0;
    while (start < N && isAbsent(event(start).momentary))
        ++start;

    // The side where the river under the label reaches least; the side away from the newest
    // loudness when they tie, and the last side while the other is not clearly better.
    int reachAbove = 0, reachBelow = 0, columns = 0;
    for (int i = start; i < N; ++i)
    {
        if (xOf(i) < labelLeft || xOf(i) > labelRight)
            continue;
        const float ym = yOf(event(i).momentary), ys = yOf(event(i).shortTerm);
        const float top = std::min(ym, ys), bottom = std::max(ym, ys);
        reachAbove += top < above + captionSize(ctx) && bottom > above ? 1 : 0;
        reachBelow += top < below + captionSize(ctx) && bottom > below ? 1 : 0;
        ++columns;
    }
    const int margin = columns / 10;
    if (reachAbove == reachBelow)
        labelBelow = ! isAbsent(md.shortTerm) && md.shortTerm > T;
    else if (labelBelow ? reachAbove + margin < reachBelow : reachBelow + margin < reachAbove)
        labelBelow = ! labelBelow;
    auto drawLabel = [&]
    {
        // On a plate of the background, so a river that reaches both sides never runs through it.
        const float top = labelBelow ? below : above;
        setAdditive(g, false);
        g.rect(labelLeft - 2.0f * ui, top - ui, labelRight - labelLeft + 4.0f * ui,
               captionSize(ctx) + 2.0f * ui, ctx.palette->bg, 0.9f);
        setAdditive(g, true);
        caption(ctx, label, labelRight, top, 0.4f, 2);
    };
    if (N < 2)
    {
        drawLabel();
        return;
    }

    for (int i = start; i < N - 1; ++i)
    {
        const HistEvent& e = event(i);
        const float ym = yOf(e.momentary), ys = yOf(e.shortTerm);
        const float u = 0.75f - 0.6f * std::min(std::fabs(e.shortTerm - T) / 6.0f, 1.0f);
        // Exact neighbours: an overlap would show as a bright seam when added.
        g.rect(xOf(i), std::min(ym, ys), xOf(i + 1) - xOf(i), std::max(std::fabs(ym - ys), 1.0f),
               colour(ctx, u), 0.25f * slot(i) + 0.1f);
    }

    for (int l = 0; l < 5; ++l)
    {
        const float fl = static_cast<float>(l);
        clearLine();
        for (int i = start; i < N; i += 2)
        {
            const float e =
                0.7f * (0.5f * std::sin(18.0f * slot(i) -
                                        (ctx.angle(0.25f * fl + 0.6f) + 1.7f * fl) + fl) +
                        0.5f) +
                0.15f;
            add(xOf(i), e * yOf(event(i).momentary) + (1.0f - e) * yOf(event(i).shortTerm));
        }
        strokeOne(g, colour(ctx, 0.6f), 0.1f, 0.9f * lw, false);
    }

    const struct
    {
        float HistEvent::*field;
        float u, a0, a1, width;
    } lines[] = { { &HistEvent::shortTerm, 0.9f, 0.2f, 0.7f, 1.8f },
                  { &HistEvent::momentary, 0.3f, 0.1f, 0.5f, 1.0f } };
    for (const auto& line : lines)
    {
        clearLine();
        for (int i = start; i < N; ++i)
        {
            add(xOf(i), yOf(event(i).*line.field));
            addC(colour(ctx, line.u), line.a0 + line.a1 * slot(i));
        }
        stroke(g, line.width * lw, false);
    }
    drawLabel();

    g.dot(xOf(N - 1), yOf(event(N - 1).momentary), 3.0f * ui + 6.0f * ui * ctx.features->kick,
          colour(ctx, 0.95f), 0.8f);

    formatFigure(label, sizeof(label), "%.1f", md.shortTerm, "--.-");
    figure(ctx, label, ctx.x + 12.0f * ui, ctx.y + 10.0f * ui, 16.0f * ui, 0.95f, 0.85f, 0);
    caption(ctx, "SHORT TERM", ctx.x + 12.0f * ui, ctx.y + 30.0f * ui, 0.35f, 0);
}

struct V_Headroom::Column
{
    float X;
    HeadroomColumn c;
    const char* caption;
    const char* unit;
    const char* absent;
};

void V_Headroom::draw(Ctx& ctx)
{
    setAdditive(ctx.gfx, true);
    if (motes.empty())
    {
        motes.reserve(60);
        for (int i = 0; i < 60; ++i)
        {
            Mote m;
            m.x = rnd();
            m.offset = rnd();
            m.speed = rnd() + 0.5f;
            m.phase = rnd() * 6.28f;
            motes.push_back(m);
        }
    }

    const Headroom hr = headroomColumns(*ctx.meters, targetRow(ctx.meters->targetIndex));
    const float X1 = ctx.x + 0.12f * ctx.w;
    drawColumn(ctx, { X1, hr.toTarget, "TO TARGET", "LU", "--.- LU" });
    drawColumn(ctx, { X1 + 0.43f * ctx.w, hr.toCeiling, "TO CEILING", "dB", "--.- dB" });
}

void V_Headroom::drawColumn(Ctx& ctx, const Column& col)
{
    Gfx& g = ctx.gfx;
    const float cw = 0.33f * ctx.w, X = col.X;
    const float Yt = ctx.y + 0.12f * ctx.h, Yb = ctx.y + 0.86f * ctx.h, D = Yb - Yt;
    const float F = Yb - col.c.fill * D, M = Yb - col.c.marker * D;
    const float lw = ctx.lineWeight, ui = ctx.ui;

    g.rect(X, Yt, cw, D, colour(ctx, 0.3f), 0.04f);
    // Faint enough that the glow keeps the palette's colour instead of turning it white.
    g.rectGrad(X, F, cw, Yb - F, colour(ctx, 0.8f), 0.28f, colour(ctx, 0.2f), 0.08f, true);
    clearLine();
    add(X - 6.0f * ui, M);
    add(X + cw + 6.0f * ui, M);
    strokeOne(g, col.c.over ? alarmColour(ctx) : colour(ctx, 0.95f), 0.9f, 1.5f * lw, false);
    clearLine();
    add(X, F);
    add(X + cw, F);
    strokeOne(g, colour(ctx, 0.9f), 0.8f, 2.0f * lw, false);

    const float gap = F - M;
    if (gap > 4.0f)
        for (const Mote& m : motes)
        {
            // The fraction is taken in double: a float of the whole phase stops moving.
            const double phase = 0.04 * ctx.time * m.speed + m.offset;
            // A negative alpha would darken the scene under additive blending.
            const float a = std::max(0.15f + 0.25f * std::sin(ctx.angle(2.0) + m.phase), 0.0f);
            g.dot(X + cw * m.x, M + static_cast<float>(phase - std::floor(phase)) * gap,
                  (1.2f * m.speed + 0.8f) * ui, colour(ctx, 0.7f), a);
        }

    caption(ctx, col.caption, X + 0.5f * cw, Yb + 10.0f * ui, 0.4f);
    if (col.c.measured)
        formatHeadroom(label, sizeof(label), col.c, col.unit);
    else
        std::snprintf(label, sizeof(label), "%s", col.absent);
    figure(ctx, label, X + 0.5f * cw, Yt - 22.0f * ui, 13.0f * ui,
           col.c.over ? alarmColour(ctx) : colour(ctx, 0.95f), 0.85f);
}

} // namespace lirn
