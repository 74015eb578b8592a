// Meter visuals that draw the signal's shape: tonal balance, true peak, stereo image.
#include "Alarm.h"
#include "Features.h"
#include "MeterData.h"
#include "MeterVisualMath.h"
#include "MeterVisualText.h"
#include "MeterVisuals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lirn
{
void V_Horizon::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);

    float db[kHorizonBands], rel[kHorizonBands];
    horizonBandLevels(f.mags, Features::kBins - 1, f.sampleRate, db);
    horizonRelative(db, rel);
    for (int k = 0; k < kHorizonBands; ++k)
    {
        if (! primed)
            band[k] = rel[k];
        else
            smoothToward(band[k], rel[k], 1.2f, ctx.dt);
    }
    primed = true;

    constexpr int kPoints = 160;
    const float L = ctx.x + 0.06f * ctx.w, W = 0.88f * ctx.w;
    const float Yb = ctx.y + 0.98f * ctx.h, H = 0.72f * ctx.h;
    const float lw = ctx.lineWeight;
    auto xAt = [&](int j) { return L + static_cast<float>(j) / (kPoints - 1) * W; };
    auto sAt = [](int j) { return static_cast<float>(j) / (kPoints - 1); };
    const float step = W / (kPoints - 1);

    // The reference as a soft band of eight lines, +-4 units around it.
    for (int i = 0; i < 8; ++i)
    {
        const float oi = -4.0f + static_cast<float>(i) * 8.0f / 7.0f;
        clearLine();
        for (int j = 0; j < kPoints; ++j)
            add(xAt(j), horizonY(horizonSpline(ref, sAt(j)) + 2.0f * oi, Yb, H));
        strokeOne(g, colour(ctx, 0.35f), 0.05f, 0.8f * lw, false);
    }

    // The water line is where a band at the mean level sits (the flat curve of a balanced mix);
    // the plot's baseline lies at the tile's bottom, so water hung from it would be off the tile.
    const float Yw = Yb - 0.5f * H;
    const float m = std::min(ctx.w, ctx.h);
    const float sunX = ctx.x + 0.5f * ctx.w, sunR = m * (0.05f * f.kick + 0.02f);
    g.disc(sunX, Yw - 0.054f * ctx.h, sunR, colour(ctx, 0.95f), 0.5f * f.kick + 0.25f, 64);

    // The sun sits behind the curve: where the curve crosses the disc, a margin of the
    // background around it keeps it readable however bright the sun.
    float curveY[kPoints];
    for (int j = 0; j < kPoints; ++j)
        curveY[j] = horizonY(horizonSpline(band, sAt(j)), Yb, H);
    const float curveWidth = (2.0f * f.level + 2.2f) * lw;
    clearLine();
    for (int j = 0; j < kPoints; ++j)
        if (std::fabs(xAt(j) - sunX) < sunR + curveWidth + 2.0f * step)
            add(xAt(j), curveY[j]);
    setAdditive(g, false);
    strokeOne(g, ctx.palette->bg, 1.0f, curveWidth + 6.0f * ctx.ui, false);
    setAdditive(g, true);

    clearLine();
    for (int j = 0; j < kPoints; ++j)
    {
        const float away =
            std::fabs(0.5f * horizonSpline(band, sAt(j)) - 0.5f * horizonSpline(ref, sAt(j)));
        add(xAt(j), curveY[j]);
        addC(colour(ctx, 0.85f - 0.6f * std::min(away / 8.0f, 1.0f)), 0.9f);
    }
    stroke(g, curveWidth, false);

    // Strips share their edges exactly: overlaps would show as bright seams when added.
    auto edge = [&](int j) { return L + (static_cast<float>(j) - 0.5f) * step; };
    for (int j = 0; j < kPoints; ++j)
        g.rect(edge(j), Yw, edge(j + 1) - edge(j), 0.55f * std::max(Yw - curveY[j], 0.0f),
               colour(ctx, 0.5f), 0.1f * f.level + 0.05f);

    for (int r = 1; r <= 3; ++r)
    {
        clearLine();
        for (int j = 0; j < kPoints; ++j)
            add(xAt(j), Yw + 0.18f * static_cast<float>(r) * std::max(Yw - curveY[j], 0.0f) +
                            2.0f * ctx.ui *
                                std::sin(40.0f * sAt(j) + ctx.angle(3.0) + static_cast<float>(r)));
        strokeOne(g, colour(ctx, 0.3f), 0.1f / static_cast<float>(r), 0.9f * lw, false);
    }

    static const char* const names[kHorizonBands] = { "SUB",    "LOW",  "LO MID", "MID",
                                                      "HI MID", "HIGH", "AIR" };
    // One size for all, small enough that the widest fits between its neighbours; where even
    // the smallest caption would not, every other name gives way. In the strip above the plot's
    // highest reach, where the curve never runs.
    const float smallest = captionFloor(ctx);
    const int every = captionFit(ctx, "LO MID", W / 6.0f - 3.0f * ctx.ui) >= smallest ? 1 : 2;
    const float room = static_cast<float>(every) * W / 6.0f - 3.0f * ctx.ui;
    const float fit = captionFit(ctx, "LO MID", room);
    const float namesY = std::max(ctx.y + 6.0f * ctx.ui, Yb - H - 8.0f * ctx.ui - captionSize(ctx));
    for (int k = 0; k < kHorizonBands; k += every)
    {
        // Just above the curve's highest point under the name, so each name labels its stretch
        // of the curve; never above the strip the curve cannot reach.
        const int centre = k * (kPoints - 1) / 6, reach = (kPoints - 1) / 12;
        float highest = Yb;
        for (int j = std::max(centre - reach, 0); j <= std::min(centre + reach, kPoints - 1); ++j)
            highest = std::min(highest, curveY[j]);
        const float size = captionSize(ctx) * fit, x = L + static_cast<float>(k) * W / 6.0f;
        float top = std::max(namesY, highest - 0.5f * curveWidth - 6.0f * ctx.ui - size);
        // Clear of the sun at its largest, so a kick never moves the name.
        const float sunY = Yw - 0.054f * ctx.h, sunMost = 0.07f * m + 2.0f * ctx.ui;
        if (std::fabs(x - sunX) < sunMost + 0.5f * captionWidth(ctx, names[k]) * fit &&
            top < sunY + sunMost && top + size > sunY - sunMost)
            top = std::max(namesY, sunY - sunMost - size);
        caption(ctx, names[k], x, top, 0.35f, k == 0 ? 0 : (k == kHorizonBands - 1 ? 2 : 1), fit);
    }
}

void V_Trail::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const MeterData& md = *ctx.meters;
    const float level = ctx.features->level;
    setAdditive(g, true);

    const float c = targetRow(md.targetIndex).ceiling;
    const float L = ctx.x + 0.06f * ctx.w, Rx = ctx.x + 0.82f * ctx.w, gm = 0.1f * ctx.h;
    const float top = ctx.y + gm, bottom = ctx.y + ctx.h - gm;
    const float ui = ctx.ui, lw = ctx.lineWeight;
    auto yOf = [&](float v) { return trailY(v, top, bottom); };

    const struct
    {
        float v, u, a;
    } lines[] = { { 0.0f, 0.1f, 0.3f }, { c, 0.6f, 0.2f } };
    for (const auto& line : lines)
    {
        clearLine();
        for (int k = 0; k <= 40; ++k)
            add(L + (Rx - L) * static_cast<float>(k) / 40.0f +
                    0.5f * std::sin(0.9f * static_cast<float>(k) + ctx.angle(1.0)),
                yOf(line.v));
        strokeOne(g, colour(ctx, line.u), line.a, lw, false);
    }
    const int n = static_cast<int>(md.history.size());
    if (n > 1)
    {
        const int N = std::min(n, 600);
        clearLine();
        for (int i = 0; i < N; ++i)
        {
            const float t = static_cast<float>(i) / static_cast<float>(N - 1);
            const float v = std::max(md.history[static_cast<size_t>(n - N + i)].truePeakDb, -18.0f);
            add(L + (Rx - L) * t, yOf(v));
            addC(v > c ? alarmColour(ctx) : colour(ctx, 0.55f + 0.35f * t), 0.8f * t * t + 0.15f);
        }
        // A minute of beats zigzags many times a pixel in a narrow tile.
        thinCrowded(ink, ctx, 1, 1.6f * lw, false);
        stroke(g, 1.6f * lw, false);
    }

    // %g: the club ceiling of -0.3 must not print as "-0".
    std::snprintf(label, sizeof(label), "%g CEILING", static_cast<double>(c));
    // The captions keep clear of the head dot, whose glow reaches 12 ui at full level.
    const float clear = 14.0f * ui;
    const float room = ctx.x + ctx.w - (Rx + clear) - 4.0f * ui;
    const float fit = std::min(captionFit(ctx, label, room), captionFit(ctx, "0 dBTP", room));
    const char* const captions[2] = { "0 dBTP", label };
    const bool beside = fit >= std::max(0.75f, captionFloor(ctx));
    const float size = captionSize(ctx) * (beside ? fit : 1.0f);
    for (int i = 0; i < 2; ++i)
    {
        // 0 dBTP above its line and the ceiling below its own, so however close the two lines
        // sit their captions never meet.
        const float lineY = yOf(lines[i].v);
        const float top = i == 0 ? lineY - 2.0f * ui - size : lineY + 2.0f * ui;
        // Beside the line's end while they stay legible there; over the history, in narrow tiles.
        if (beside)
            caption(ctx, captions[i], Rx + clear, top, 0.35f, 0, fit);
        else
        {
            // On a plate of the background so the trace never crosses it.
            const float width = captionWidth(ctx, captions[i]);
            setAdditive(g, false);
            g.rect(Rx - clear - width - 2.0f * ui, top - ui, width + 4.0f * ui, size + 2.0f * ui,
                   ctx.palette->bg, 0.9f);
            setAdditive(g, true);
            caption(ctx, captions[i], Rx - clear, top, 0.35f, 2);
        }
    }

    const float p = std::max(md.truePeakL, md.truePeakR);
    const float yp = yOf(p);
    for (int k = 0; k < 6; ++k)
        g.dot(Rx - 4.0f * static_cast<float>(k) * ui, yp,
              (level + 1.0f) * static_cast<float>(6 - k) * ui,
              p > c ? alarmColour(ctx) : colour(ctx, 0.9f), 0.5f - 0.07f * static_cast<float>(k));
    g.dot(Rx, yp, 3.0f * ui, { 1, 1, 1 }, 0.9f);

    if (md.truePeakOvers > overs)
    {
        sparks.pushBack() = { Rx, yp, 0.0f };
        overs = md.truePeakOvers;
    }
    else if (md.truePeakOvers < overs)
        overs = md.truePeakOvers; // the statistics were reset
    for (int i = 0; i < sparks.size(); ++i)
    {
        sparks[i].age += ctx.dt;
        sparks[i].x -= ctx.dt * (Rx - L) / 60.0f;
    }
    while (sparks.size() > 0 && sparks[0].age > 1.3f)
        sparks.popFront();
    const float m = std::min(ctx.w, ctx.h);
    for (int i = 0; i < sparks.size(); ++i)
    {
        const Spark& s = sparks[i];
        circle(g, s.x, s.y, m * 0.03f + s.age * m * 0.25f, 96, alarmColour(ctx),
               0.6f * std::max(1.0f - s.age / 1.2f, 0.0f), 1.5f * lw);
    }

    // An over never prints as the ceiling itself: a hair above it shows the next hundredth.
    const bool over = md.truePeakMax > c;
    formatFigure(label, sizeof(label), "%+.2f",
                 over ? std::max(md.truePeakMax, c + 0.01f) : md.truePeakMax, "--.--");
    figure(ctx, label, L, ctx.y + 0.03f * ctx.h, 14.0f * ui,
           over ? alarmColour(ctx) : colour(ctx, 0.9f), 0.8f, 0);
    caption(ctx, "TRUE PEAK MAX", L + 70.0f * ui, ctx.y + 0.03f * ctx.h + 4.0f * ui, 0.35f, 0);
}

void V_Breath::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    const float measured = ctx.meters->correlation;
    setAdditive(g, true);

    for (int k = 0; k < 8; ++k)
        smoothToward(widths[k], f.widthBand[k], 3.0f, ctx.dt);
    smoothToward(corr, measured, 2.0f, ctx.dt);

    const float m = std::min(ctx.w, ctx.h);
    const BreathShape s = breathShape(corr, f.level, m);
    const float cx = ctx.x + 0.5f * ctx.w, cy = ctx.y + 0.5f * ctx.h;
    const float lw = ctx.lineWeight, ui = ctx.ui;

    // The closing point repeats the first, so a closed loop of 240 points draws the same shape.
    constexpr int kLoopPoints = 240;
    for (int k = 7; k >= 0; --k)
    {
        const float wk = widths[k];
        const float Sk = (0.25f + 0.09375f * static_cast<float>(k + 1)) * s.radius;
        const float spin = ctx.angle(k % 2 == 1 ? 0.05 : -0.05);
        clearLine();
        for (int j = 0; j < kLoopPoints; ++j)
        {
            const float a = kTwoPi * static_cast<float>(j) / kLoopPoints + spin;
            const float r =
                Sk * (1.0f + 0.22f * (0.75f * wk + 0.25f) *
                                 std::sin(static_cast<float>(k + 2) * a + ctx.angle(0.7)));
            add(cx + std::cos(a) * s.sx * r, cy + std::sin(a) * s.sy * r);
        }
        strokeOne(g,
                  s.anti > 0.3f ? alarmColour(ctx)
                                : colour(ctx, 0.3f + 0.6f * static_cast<float>(k) / 7.0f),
                  0.5f * wk + 0.25f, (0.5f * wk + 1.2f) * lw, true);
    }
    g.dot(cx - s.radius * s.sx, cy, 2.5f * ui, colour(ctx, 0.9f), 0.7f);
    g.dot(cx + s.radius * s.sx, cy, 2.5f * ui, colour(ctx, 0.9f), 0.7f);

    // The figure is the measured correlation, as the meters show it; the loops ease toward it.
    std::snprintf(label, sizeof(label), "%+.2f", static_cast<double>(measured));
    figure(ctx, label, cx, ctx.y + ctx.h - 30.0f * ui, 14.0f * ui,
           measured < -0.3f ? alarmColour(ctx) : colour(ctx, 0.95f), 0.8f);
    caption(ctx, breathCaption(measured), cx, ctx.y + ctx.h - 14.0f * ui, 0.4f);
}

} // namespace lirn
