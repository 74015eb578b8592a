/*
 * Shared meter helpers: text formatting into caller buffers, dB-to-position mappings, colour
 * thresholds, and MBase's text and curve primitives. Every text size goes through captionPx, so no
 * text is drawn below the scene's minimum caption size. Labels use font 1 with tracking; figures
 * use font 0 unless they are below kPlainZeroPx. The width functions follow the same rules as the
 * drawing functions, so a measurement matches what is drawn. reading and difference return the
 * member fmtBuf, which the next formatting call overwrites.
 */
#include "MeterBase.h"

#include "Features.h"
#include "Gfx.h"
#include "MeterData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lirn
{

// Only reset is handled here, by raising a flag in the controls; other actions are ignored unless
// a subclass handles them.
void MBase::action(int action, CanvasControls& controls)
{
    if (action == kActionReset)
        controls.meterReset.store(true);
}

// Absent values print as dashes whose width follows the decimals: "--.-" for one decimal, "--.--"
// for two or more.
const char* formatReading(char* buf, size_t size, float v, int decimals)
{
    if (isAbsent(v))
        std::snprintf(buf, size, "%s", decimals >= 2 ? "--.--" : "--.-");
    else
        std::snprintf(buf, size, "%.*f", decimals, static_cast<double>(v));
    return buf;
}

const char* formatDifference(char* buf, size_t size, float v, int decimals)
{
    // Values just below zero, within (-step, 0), print as zero, so -0.03 at one decimal reads
    // "0.0" rather than "-0.0".
    const float step = decimals >= 2 ? 0.005f : 0.05f;
    return formatReading(buf, size, v < 0.0f && v > -step ? 0.0f : v, decimals);
}

// Always signed; values within 0.05 dB of zero print "+0.0 dB".
const char* formatMonoSum(char* buf, size_t size, float db)
{
    if (isAbsent(db))
        std::snprintf(buf, size, "--.- dB");
    else
        std::snprintf(buf, size, "%+.1f dB",
                      static_cast<double>(std::fabs(db) < 0.05f ? 0.0f : db));
    return buf;
}

// Adds S to every count except exactly 1, so 0 reads "0 CLIPS".
const char* formatCount(char* buf, size_t size, int64_t count, const char* thing)
{
    std::snprintf(buf, size, "%lld %s%s", static_cast<long long>(count), thing,
                  count == 1 ? "" : "S");
    return buf;
}

float levelBarY(float db, float top, float bottom)
{
    // -60 dB maps to bottom and +3 dB to top, clamped; -18 dB lands 42/63 of the way up.
    return bottom + std::clamp((db + 60.0f) / 63.0f, 0.0f, 1.0f) * (top - bottom);
}

float truePeakX(float db, float sx, float sw)
{
    // -36 dBTP maps to sx and +3 to sx + sw, clamped; -6 lands at 30/39, about 77% across.
    return sx + std::clamp((db + 36.0f) / 39.0f, 0.0f, 1.0f) * sw;
}

float loudHistY(float lufs, float plotTop, float plotHeight)
{
    // -42 LUFS maps to the plot bottom and 0 to its top, clamped; -21 lands in the middle.
    return plotTop + plotHeight - std::clamp((lufs + 42.0f) / 42.0f, 0.0f, 1.0f) * plotHeight;
}

int historySpan(float pw, float u)
{
    // Compared as floats first so a huge or negative width cannot overflow the conversion.
    const float n = u > 0.0f ? pw / u : 0.0f;
    // A zero or negative u gives 120 slots.
    return n >= 3000.0f ? 3000 : std::max(120, static_cast<int>(n));
}

float histPointX(int j, int k, int count, float x, float w)
{
    // Right-aligns a short history: the last shown value, j = k - 1, always lands at x + w; with
    // count 120 and k 50, j = 0 lands at 70/119 of the width.
    return x + static_cast<float>(count - k + j) * w / static_cast<float>(count - 1);
}

bool bothSilent(const MeterData& md)
{
    return isAbsent(md.rmsL) && isAbsent(md.rmsR);
}

// Reports silence when both channels' RMS is absent; otherwise the feature's mono level.
float monoSumDb(const Features& f, const MeterData& md)
{
    return bothSilent(md) ? kSilentDb : f.monoDb;
}

bool monoSumDanger(float db)
{
    // Danger only for a measured mono sum more than 3 dB down.
    return ! isAbsent(db) && db < -3.0f;
}

bool correlationLive(const MeterData& md)
{
    // Correlation counts only while both channels have a measured RMS.
    return ! isAbsent(md.rmsL) && ! isAbsent(md.rmsR);
}

const char* formatCorrelation(char* buf, size_t size, const MeterData& md)
{
    if (correlationLive(md))
        std::snprintf(buf, size, "%+.2f", static_cast<double>(md.correlation));
    else
        std::snprintf(buf, size, "--.--");
    return buf;
}

const char* formatCorrelationMin(char* buf, size_t size, const MeterData& md)
{
    // The minimum shows dashes until correlationMeasured is set.
    if (md.correlationMeasured)
        std::snprintf(buf, size, "%+.2f", static_cast<double>(md.correlationMin));
    else
        std::snprintf(buf, size, "--.--");
    return buf;
}

RGB correlationColour(const MeterData& md)
{
    return correlationLive(md) && md.correlation < 0 ? kDanger : kText;
}

RGB holdReadoutColour(float hold)
{
    // Thresholds differ by element: the hold readout warns above -0.1 dB, the hold mark above 0 dB
    // and true peak above -0.05 dBTP.
    return hold > -0.1f ? kDanger : kText;
}

RGB holdMarkColour(float hold)
{
    return hold > 0.0f ? kDanger : kText;
}

RGB truePeakColour(float dbtp)
{
    return dbtp > -0.05f ? kDanger : kText;
}

RGB targetDiffColour(const Palette& p, float diffLu)
{
    // Within 1 LU of the target the reading colour is used; louder gives danger, quieter gives
    // plain text.
    if (std::fabs(diffLu) <= 1.0f)
        return readingColour(p, 0.5f);
    return diffLu > 1.0f ? kDanger : kText;
}

// Plots the last min(count, n) history events, mapping lo..hi onto the plot height.
// Absent::atFloor draws one line with absent values at the floor; otherwise the line breaks at
// each absent value.
void MBase::curveFromHist(Ctx& ctx, float x, float y, float w, float h, float lo, float hi,
                          float (*get)(const HistEvent&), int count, RGB c, float a, float width,
                          Absent absent)
{
    const auto& history = ctx.meters->history;
    const int n = static_cast<int>(history.size());
    if (n <= 1 || count < 2)
        return;
    const int k = std::min(count, n);
    // Index j counts from the oldest shown event, at n - k.
    auto valueAt = [&](int j) { return get(history[static_cast<size_t>(n - k + j)]); };
    // Slots from..to - 1 as one line, absent values at the floor.
    auto stroke = [&](int from, int to)
    {
        // A run of fewer than two points draws nothing.
        if (to - from < 2)
            return;
        pts.clear();
        for (int j = from; j < to; ++j)
        {
            const float v = valueAt(j);
            // Example with lo -42 and hi 0: -21 gives t = 0.5, halfway up; an absent value gives t
            // = 0.
            const float t = std::clamp(((isAbsent(v) ? lo : v) - lo) / (hi - lo), 0.0f, 1.0f);
            pts.push_back(histPointX(j, k, count, x, w));
            pts.push_back(y + h - t * h);
        }
        // pts and the colour scratch must stay unchanged until lineC returns.
        ctx.gfx.lineC(pts.data(), uniformColours(ctx.gfx, to - from, c, a), to - from,
                      width * ctx.lineWeight, false);
    };
    // Events before the first measured value (the first 300 ms after a reset) are left out,
    // so the curve does not rise from the floor.
    int first = 0;
    while (first < k && isAbsent(valueAt(first)))
        ++first;
    if (absent == Absent::atFloor)
    {
        stroke(first, k);
        return;
    }
    // Each absent value ends the current run and the next run starts after it.
    for (int j = first; j < k; ++j)
        if (isAbsent(valueAt(j)))
        {
            stroke(first, j);
            first = j + 1;
        }
    stroke(first, k);
}

// Fills the Gfx's shared scratch with n copies of one RGBA colour; the pointer stays valid until
// that scratch is resized.
const float* MBase::uniformColours(Gfx& g, int n, RGB c, float a)
{
    auto& cols = g.scratchColours;
    cols.resize(static_cast<size_t>(n) * 4);
    for (int j = 0; j < n; ++j)
    {
        float* q = cols.data() + j * 4;
        q[0] = c.r;
        q[1] = c.g;
        q[2] = c.b;
        q[3] = a;
    }
    return cols.data();
}

// Each meter starts with additive blending off, whatever was drawn before it.
void MBase::beginMeter(Ctx& ctx)
{
    ctx.gfx.setAdditive(false);
}

RGB barColour(const Palette& p, float t)
{
    // The colour is desaturated and calmed, then scaled so its Rec. 709 luma is at most kBarLuma,
    // keeping its hue.
    const RGB c = calmed(withSaturation(colourAt(p, t), kBarSaturation));
    const float luma = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    const float k = luma > kBarLuma ? kBarLuma / luma : 1.0f;
    return { k * c.r, k * c.g, k * c.b };
}

bool LabelRow::take(float l, float r, float gap)
{
    // A full row rejects further spans.
    if (count == kMaxSpans)
        return false;
    // Spans closer than gap are rejected: with [10, 20] taken and a gap of 4, [22, 30] fails
    // because 22 < 24.
    for (int i = 0; i < count; ++i)
        if (l < right[i] + gap && r > left[i] - gap)
            return false;
    left[count] = l;
    right[count] = r;
    ++count;
    return true;
}

float captionPx(const Ctx& ctx, float size)
{
    // Raises a requested size to the scene's minimum caption size.
    return std::max(size, minCaptionPx(ctx.gfx.sceneW, ctx.gfx.sceneH));
}

namespace
{
// How far above its line a tick label's cell starts, as a share of its size: the figures'
// middle on the line.
constexpr float kTickCentre = 0.55f;

// Sums the glyph advances scaled from the font height to size, plus tracking per character;
// characters outside printable ASCII are measured as '?'.
float textWidth(const Gfx& g, const char* s, float size, int font, float tracking)
{
    const Gfx::FontMetrics& f = g.fonts[font];
    float width = 0.0f;
    for (const char* p = s; *p != 0; ++p)
    {
        const auto code = static_cast<unsigned char>(*p);
        width += f.glyphs[(code >= 32 && code <= 126 ? code : '?') - 32].advance * size / f.height +
                 tracking;
    }
    return width;
}
} // namespace

float MBase::cornerY(const Ctx& ctx, const char* titleText, const char* text, float margin)
{
    const float s = 10 * ctx.ui;
    const bool fits =
        labelWidth(ctx, titleText, s) + 8 * ctx.ui + labelWidth(ctx, text, s) <= ctx.w - 2 * margin;
    // Keeps the text on the title's line when both, with an 8u gap, fit inside the margins;
    // otherwise it moves one caption line plus 2u lower.
    return ctx.y + margin + (fits ? 0.0f : captionPx(ctx, s) + 2 * ctx.ui);
}

float MBase::labelWidth(const Ctx& ctx, const char* s, float size)
{
    const float px = captionPx(ctx, size);
    // Uses the same font and scaled tracking as label, so the width matches the drawn text.
    return textWidth(ctx.gfx, s, px, 1, 1.2f * ctx.ui * px / size);
}

float MBase::figureWidth(const Ctx& ctx, const char* s, float size)
{
    const float px = captionPx(ctx, size);
    // Same font rule as figure: font 1 below kPlainZeroPx, otherwise font 0 with no tracking.
    return textWidth(ctx.gfx, s, px, px < kPlainZeroPx ? 1 : 0, 0);
}

void MBase::title(Ctx& ctx, const char* s, float margin)
{
    label(ctx, s, ctx.x + margin, ctx.y + margin, 10 * ctx.ui, 0.45f);
}

// Returns gfx.text's result, which callers add to a cursor to lay text out along a line.
float MBase::label(Ctx& ctx, const char* s, float x, float y, float size, float alpha, int align)
{
    const float px = captionPx(ctx, size);
    // Tracking keeps its share of the size when the size is raised to the minimum.
    return ctx.gfx.text(s, x, y, px, kText, alpha, align, 1, 1.2f * ctx.ui * px / size);
}

void MBase::tickLabel(Ctx& ctx, const char* s, float x, float y, int align)
{
    figure(ctx, s, x, y, 9 * ctx.ui, kText, 0.4f, align);
}

void MBase::lineTick(Ctx& ctx, const char* s, float x, float lineY, int align)
{
    // Raises the label by kTickCentre of its pixel size, so the figures' middle sits on lineY.
    tickLabel(ctx, s, x, lineY - kTickCentre * captionPx(ctx, 9 * ctx.ui), align);
}

float MBase::plotTop(const Ctx& ctx, float top, float headerBottom)
{
    // Moves the plot down if needed so the top grid label, raised by lineTick, clears the header.
    return std::max(top, headerBottom + kTickCentre * captionPx(ctx, 9 * ctx.ui));
}

float MBase::figure(Ctx& ctx, const char* s, float x, float y, float size, RGB c, float a,
                    int align)
{
    const float px = captionPx(ctx, size);
    return ctx.gfx.text(s, x, y, px, c, a, align, px < kPlainZeroPx ? 1 : 0, 0);
}

// The result lives in fmtBuf and is only valid until the next call that formats into it.
const char* MBase::reading(float v, int decimals)
{
    return formatReading(fmtBuf, sizeof(fmtBuf), v, decimals);
}

const char* MBase::difference(float v, int decimals)
{
    return formatDifference(fmtBuf, sizeof(fmtBuf), v, decimals);
}

} // namespace lirn
