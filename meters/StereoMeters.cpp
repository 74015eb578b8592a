/*
 * Draws four stereo meters: a goniometer with a correlation bar and width readout, a correlation
 * history, stereo width per band with the mono-sum figure, and a triggered two-channel
 * oscilloscope. Each draw reads the current Features buffers and MeterData through Ctx, lays
 * everything out in ui units from the tile's x, y, w and h, and uses MBase's pts and fmtBuf as
 * per-frame scratch. Only M_Gonio's gain and M_Scope's windowIndex carry over between frames. Each
 * draw calls beginMeter first, and the goniometer calls it again after its additive dot pass so
 * that the bar and labels blend normally.
 */
#include "StereoMeters.h"

#include "Features.h"
#include "Gfx.h"
#include "MeterData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lirn
{
namespace
{
// The goniometer plots the newest 2500 samples of the long buffers, starting at kGonioFirst, so
// kLongSize must be at least 2500.
constexpr int kGonioSamples = 2500;
constexpr int kGonioFirst = Features::kLongSize - kGonioSamples;
constexpr int kCirclePoints = 128;
// The oscilloscope's untriggered window ends at index 2016; with at most 1984 samples, its start
// never falls below 32.
constexpr int kScopeMaxSamples = 1984;
constexpr int kScopeEnd = 2016;
// Correlation values that get grid lines and tick labels; 0 gets the firmer line drawn separately.
constexpr float kCorrGrid[] = { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f };
// One name per width band, in the order of widthBand and widthLive.
constexpr const char* kWidthNames[Features::kWidthBands] = { "20-80",   "80-160",   "160-320",
                                                             "320-640", "640-1.3k", "1.3-2.5k",
                                                             "2.5-5k",  "5-20k" };

// A block with a silent channel had nothing to correlate: its 0 is no reading.
float correlationOf(const HistEvent& e)
{
    // kSilentDb makes curveFromHist break the line (Absent::gap) instead of drawing a false 0.
    return isAbsent(e.rmsLDb) || isAbsent(e.rmsRDb) ? kSilentDb : e.correlation;
}

RGB correlationFill(const Palette& p, float c)
{
    // Negative correlation fills in kDanger; zero or positive fills in the palette's reading
    // colour.
    return c < 0 ? kDanger : readingColour(p, 0.6f);
}
} // namespace

// For example, l = r = 1 gives x 0 and y about 1.414, straight up; l = 1, r = 0 gives x -0.707 and
// y 0.707, up and to the left.
GonioPoint gonioOffset(float l, float r)
{
    // Rotated 45 degrees so the mid signal points up and L leans left, as on the labels.
    return { (r - l) * 0.7071f, (l + r) * 0.7071f };
}

float correlationFraction(float c)
{
    // -1 maps to 0, 0 to 0.5 and +1 to 1; -0.5 gives 0.25, and anything beyond ±1 clamps.
    return std::clamp((c + 1.0f) / 2.0f, 0.0f, 1.0f);
}

int scopeWindowSamples(float ms, double rate)
{
    // Truncated to whole samples: 20 ms at 48000 Hz gives 960, while 50 ms at 48000 Hz would give
    // 2400 and is capped at 1984.
    return std::min(static_cast<int>(ms * rate / 1000.0), kScopeMaxSamples);
}

void M_Gonio::draw(Ctx& ctx)
{
    beginMeter(ctx);
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    const MeterData& md = *ctx.meters;
    const Palette& p = *ctx.palette;
    const float u = ctx.ui, x = ctx.x, y = ctx.y, w = ctx.w, h = ctx.h;
    const float m = 14 * u;
    // The radius is 0.47 of the smaller of two spans: the height left after the margins and 56u
    // for the bar below, and the width inside the margins. It is floored at zero for tiny tiles.
    const float R = 0.47f * std::max(std::min(h - 2 * m - 56 * u, w - 2 * m), 0.0f);
    const float cx = x + w / 2, cy = y + 2 * m + R;

    pts.resize(2 * kCirclePoints);
    for (int k = 0; k < kCirclePoints; ++k)
    {
        const float a = 2 * juce::MathConstants<float>::pi * k / kCirclePoints;
        pts[2 * k] = cx + R * std::cos(a);
        pts[2 * k + 1] = cy + R * std::sin(a);
    }
    g.lineC(pts.data(), uniformColours(g, kCirclePoints, kText, 0.1f), kCirclePoints, 1, true);
    // Four diameters at 0, 45, 90 and 135 degrees; with the 45-degree rotation the diagonals are
    // the pure L and R axes, so they get the brighter 0.12.
    for (int d = 0; d < 4; ++d)
    {
        const float a = juce::MathConstants<float>::pi * d / 4;
        const float ends[4] = { cx - R * std::cos(a), cy - R * std::sin(a), cx + R * std::cos(a),
                                cy + R * std::sin(a) };
        g.lineC(ends, uniformColours(g, 2, kText, d % 2 == 0 ? 0.06f : 0.12f), 2, 1, false);
    }
    label(ctx, "L", cx - 0.72f * R, cy - 0.85f * R, 10 * u, 0.4f, 1);
    label(ctx, "R", cx + 0.72f * R, cy - 0.85f * R, 10 * u, 0.4f, 1);
    label(ctx, "M", cx, cy - R - 12 * u, 10 * u, 0.4f, 1);

    // Starting the peak at 0.02 keeps silence finite: 0.6 / 0.02 = 30, which clamps to the top
    // gain of 6, while a full-scale peak of 1 gives 0.6, which clamps to 0.8.
    float peak = 0.02f;
    for (int k = kGonioFirst; k < Features::kLongSize; ++k)
        peak = std::max({ peak, std::fabs(f.longL[k]), std::fabs(f.longR[k]) });
    // The gain drops at once on a hit, so the trace never leaves its circle, and rises slowly.
    const float want = std::clamp(0.6f / peak, 0.8f, 6.0f);
    // When rising, the gain closes 2·dt of the gap per frame: at dt 0.016, a gain of 2 heading for
    // 6 moves by about 0.13. A dt of 0.5 or more jumps all the way.
    gain = want < gain ? want : gain + (want - gain) * std::min(2 * ctx.dt, 1.0f);

    // Dots add light where they pile up; the second beginMeter below switches back to ordinary
    // blending.
    g.setAdditive(true);
    const RGB dotColour = readingColour(p, 0.5f);
    const float scale = 0.92f * R * gain;
    for (int k = 0; k < kGonioSamples; ++k)
    {
        const GonioPoint o = gonioOffset(f.longL[kGonioFirst + k], f.longR[kGonioFirst + k]);
        // Older samples (low k) fade out: the alpha is 0.6·age², so the middle sample gets 0.15
        // and the newest nearly 0.6.
        const float age = static_cast<float>(k) / kGonioSamples;
        // A full-scale sum at the lowest gain would reach just past the rim.
        const float r = std::hypot(o.x, o.y) * scale, inside = r > R ? R / r : 1.0f;
        // y is subtracted because screen y grows downward while the offset's y points up.
        g.dot(cx + o.x * scale * inside, cy - o.y * scale * inside, 0.9f * u, dotColour,
              0.6f * age * age);
    }
    beginMeter(ctx);

    // The bar is inset 26u on each side to leave room for the -1 and +1 tick labels, and sits 16u
    // below the circle.
    const float bl = x + m + 26 * u, br = x + w - m - 26 * u;
    const float by = cy + R + 16 * u, bh = 26 * u * 0.35f;
    const float c = (bl + br) / 2;
    const float pos = bl + correlationFraction(md.correlation) * (br - bl);
    g.rect(bl, by, br - bl, bh, kText, 0.06f);
    // The fill runs from the centre to the reading, left for negative values: a correlation of
    // -0.5 fills from the quarter mark to the centre in danger red.
    g.rect(std::min(pos, c), by, std::fabs(pos - c), bh, correlationFill(p, md.correlation), 0.9f);
    g.rect(c, by - 3 * u, 1, bh + 6 * u, kText, 0.3f);
    lineTick(ctx, "-1", bl - 6 * u, by + bh / 2, 2);
    lineTick(ctx, "+1", br + 6 * u, by + bh / 2, 0);
    figure(ctx, formatCorrelation(fmtBuf, sizeof(fmtBuf), md), c, by + bh + 6 * u, 11 * u,
           correlationColour(md), 0.9f, 1);

    // The mean over the bands that hold signal: an empty band has no width to add.
    float width = 0;
    int live = 0;
    for (int i = 0; i < Features::kWidthBands; ++i)
        if (f.widthLive[i])
        {
            width += f.widthBand[i];
            ++live;
        }
    // The dashes cover both silence and no live band, which also keeps the division by live away
    // from zero; two live bands at 0.4 and 0.6 read "WIDTH 50%".
    if (bothSilent(md) || live == 0)
        std::snprintf(fmtBuf, sizeof(fmtBuf), "WIDTH --%%");
    else
        std::snprintf(fmtBuf, sizeof(fmtBuf), "WIDTH %.0f%%",
                      static_cast<double>(width / static_cast<float>(live) * 100));
    label(ctx, fmtBuf, x + w - m, cornerY(ctx, "GONIOMETER", fmtBuf, m), 10 * u, 0.45f, 2);
    title(ctx, "GONIOMETER", m);
}

void M_CorrHist::draw(Ctx& ctx)
{
    beginMeter(ctx);
    Gfx& g = ctx.gfx;
    const MeterData& md = *ctx.meters;
    const Palette& p = *ctx.palette;
    const float u = ctx.ui, x = ctx.x, y = ctx.y, w = ctx.w, h = ctx.h;
    const float m = 16 * u;
    title(ctx, "CORRELATION", m);
    // The right margin holds the reading and its minimum at any text size.
    const float side =
        std::max(labelWidth(ctx, "MIN +0.00", 8 * u), figureWidth(ctx, "+0.00", 16 * u));
    // 22u on the left holds the tick labels; the right keeps at least 82u, or side + 30u when the
    // text is larger.
    const float pl = x + m + 22 * u, pw = w - 2 * m - std::max(82 * u, side + 30 * u);
    // plotTop lowers the plot until the +1.0 tick on its top line clears the title's caption.
    const float pb = y + h - m - 14 * u,
                pt = plotTop(ctx, y + m + 16 * u, y + m + captionPx(ctx, 10 * u));
    // pm is where correlation 0 sits, since it maps to the fraction 0.5.
    const float ph = pb - pt, pm = pb - ph / 2;
    auto yOf = [&](float c) { return pb - correlationFraction(c) * ph; };

    // The lower half, where correlation is negative, gets a faint danger tint.
    g.rect(pl, pm, pw, pb - pm, kDanger, 0.05f);
    // Zero parts in phase from out of phase, what the reading is read against: a firmer line.
    const float zero = std::max(1.5f * u, 2.0f);
    g.rect(pl, pm - zero / 2, pw, zero, kText, 0.45f);
    // 0 skips the faint line because the firm one already marks it, but every value still gets its
    // label, such as "-1.0" or "+0.0".
    for (float c : kCorrGrid)
    {
        if (c != 0.0f)
            g.rect(pl, yOf(c), pw, 1, kText, 0.08f);
        std::snprintf(fmtBuf, sizeof(fmtBuf), "%+.1f", static_cast<double>(c));
        lineTick(ctx, fmtBuf, pl - 6 * u, yOf(c), 2);
    }
    // The curve covers as many events as historySpan allows for this width; blocks with a silent
    // channel become gaps through correlationOf.
    curveFromHist(ctx, pl, pt, pw, ph, -1, 1, correlationOf, historySpan(pw, u),
                  readingColour(p, 0.6f), 0.95f, 1.5f, Absent::gap);

    figure(ctx, formatCorrelation(fmtBuf, sizeof(fmtBuf), md), pl + pw + 8 * u, y + h / 2 - 10 * u,
           16 * u, correlationColour(md), 0.95f);
    // The minimum is formatted into its own buffer because fmtBuf is the destination of the
    // snprintf that embeds it, and the two must not overlap.
    char lowest[16];
    std::snprintf(fmtBuf, sizeof(fmtBuf), "MIN %s",
                  formatCorrelationMin(lowest, sizeof(lowest), md));
    label(ctx, fmtBuf, pl + pw + 8 * u, y + h / 2 + 10 * u, 8 * u, 0.4f);
}

void M_Width::draw(Ctx& ctx)
{
    beginMeter(ctx);
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    const Palette& p = *ctx.palette;
    const float u = ctx.ui, x = ctx.x, y = ctx.y, w = ctx.w, h = ctx.h;
    const float m = 16 * u;
    title(ctx, "STEREO WIDTH", m);
    const MeterData& md = *ctx.meters;
    // monoSumDb returns -120, the absent value, while both channels are silent, so formatMonoSum
    // prints dashes.
    const float mono = monoSumDb(f, md);
    char reading[16];
    std::snprintf(fmtBuf, sizeof(fmtBuf), "MONO %s", formatMonoSum(reading, sizeof(reading), mono));
    const float headerY = cornerY(ctx, "STEREO WIDTH", fmtBuf, m);
    // The mono figure turns red when monoSumDanger finds it below -3 dB.
    ctx.gfx.text(fmtBuf, x + w - m, headerY, captionPx(ctx, 10 * u),
                 monoSumDanger(mono) ? kDanger : kText, 0.6f, 2, 1, 1.2f * u);

    // The band names and the MONO / WIDE ends keep clear of each other and of the header at
    // the smallest text size.
    float names = 0;
    for (const char* name : kWidthNames)
        names = std::max(names, labelWidth(ctx, name, 9 * u));
    // The bars start after the widest band name plus 6u, and at least 52u in.
    const float bl = x + m + std::max(52 * u, names + 6 * u), br = x + w - m;
    const float ends = headerY + captionPx(ctx, 10 * u) + 4 * u;
    // The rows start below the MONO / WIDE labels, and never less than 22u below the top margin.
    const float ry = std::max(y + m + 22 * u, ends + captionPx(ctx, 8 * u) + 2 * u);
    label(ctx, "MONO", bl, ends, 8 * u, 0.3f);
    label(ctx, "WIDE", br, ends, 8 * u, 0.3f, 2);
    // rp is each band's row pitch; the bar thickness is at most 12u and at most half the pitch.
    const float rp = (y + h - m - ry) / Features::kWidthBands;
    const float bt = std::min(12 * u, rp / 2);
    for (int i = 0; i < Features::kWidthBands; ++i)
    {
        const float cy = ry + i * rp + rp / 2;
        // A band without signal keeps its empty track: it has no width to show.
        label(ctx, kWidthNames[i], x + m, cy - 6 * u, 9 * u, f.widthLive[i] ? 0.45f : 0.2f);
        g.rect(bl, cy - bt / 2, br - bl, bt, kText, 0.05f);
        // The fill is the band's width clamped to 0..1 of the track. Its gradient ends at
        // barColour(i / 7), which spreads the eight bands' end colours across the palette from 0
        // to 1.
        if (f.widthLive[i])
            g.rectGrad(bl, cy - bt / 2, std::clamp(f.widthBand[i], 0.0f, 1.0f) * (br - bl), bt,
                       barColour(p, 0.2f), 0.6f, barColour(p, i / 7.0f), 0.95f, false);
        // A centre tick marks 50 percent width.
        g.rect((bl + br) / 2, cy - 0.8f * bt, 1, 1.6f * bt, kText, 0.15f);
    }
}

void M_Scope::draw(Ctx& ctx)
{
    beginMeter(ctx);
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    const Palette& p = *ctx.palette;
    const float u = ctx.ui, x = ctx.x, y = ctx.y, w = ctx.w, h = ctx.h;
    const float m = 14 * u;
    // The plot sits below a 14u title row.
    const float pl = x + m, pw = w - 2 * m, pt = y + m + 14 * u, ph = h - 2 * m - 14 * u;
    const float pm = pt + ph / 2;

    // A 10 by 4 grid; the centre lines at k 5 and k 2 are brighter.
    for (int k = 0; k <= 10; ++k)
        g.rect(pl + k * pw / 10, pt, 1, ph, kText, k == 5 ? 0.15f : 0.06f);
    for (int k = 0; k <= 4; ++k)
        g.rect(pl, pt + k * ph / 4, pw, 1, kText, k == 2 ? 0.15f : 0.06f);

    // At least 2 samples, so that the line has two points.
    const int n = std::max(scopeWindowSamples(windows[windowIndex], f.sampleRate), 2);
    // Without a trigger, the window ends at the newest position, 2016. Otherwise the loop walks
    // back from there to the newest rising zero crossing of the mono signal (a sample at or below
    // 0 followed by one above), so a steady wave stands still from frame to frame. The search
    // covers 1000 candidates: for n 960 it runs i from 1056 down to 57, and the bound of 1 keeps i
    // - 1 in range.
    int start = kScopeEnd - n;
    for (int i = start; i > std::max(1016 - n, 1); --i)
        if (f.waveMono[i - 1] <= 0 && f.waveMono[i] > 0)
        {
            start = i;
            break;
        }

    pts.resize(2 * static_cast<size_t>(n));
    const float* waves[2] = { f.waveL, f.waveR };
    const ChannelColours lr = channelColours(p);
    const RGB colours[2] = { lr.left, lr.right };
    const float alphas[2] = { 0.9f, 0.6f };
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < n; ++i)
        {
            pts[2 * i] = pl + i * pw / n;
            // A sample of ±1 reaches 0.48·ph from the midline, 96 percent of the way to the edge.
            pts[2 * i + 1] = pm - waves[c][start + i] * ph * 0.48f;
        }
        // Left draws first at alpha 0.9 and right over it at 0.6.
        g.lineC(pts.data(), uniformColours(g, n, colours[c], alphas[c]), n, 1.3f * ctx.lineWeight,
                false);
    }

    title(ctx, "OSCILLOSCOPE", m);
    // The label names the window drawn, which the sample cap shortens at high rates.
    std::snprintf(fmtBuf, sizeof(fmtBuf), "%.0f MS", n * 1000.0 / f.sampleRate);
    label(ctx, fmtBuf, x + w - m, cornerY(ctx, "OSCILLOSCOPE", fmtBuf, m), 10 * u, 0.5f, 2);
    // The label's hit region, 60u plus the margin wide, steps the window.
    ctx.hit(x + w - m - 60 * u, y, 60 * u + m, 30 * u, kActionNextOption);
}

void M_Scope::action(int action, CanvasControls& controls)
{
    // Cycles through 5, 10, 20 and 50 ms; every other action goes to MBase, which resets the
    // statistics.
    if (action == kActionNextOption)
        windowIndex = (windowIndex + 1) % 4;
    else
        MBase::action(action, controls);
}

} // namespace lirn
