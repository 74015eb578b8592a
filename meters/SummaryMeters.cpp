/*
 * Draws four summary meters: dynamics figures over a PSR history, a status list of peaks, clips,
 * offsets, balance and host details, a tonal balance chart against genre guides, and a grid of six
 * key numbers. Free functions do the arithmetic (crest factor, band energy, relative balance, grid
 * shape, number text), so the draw methods only lay out and paint from the MeterData and Features
 * in Ctx, formatting into MBase's fmtBuf. M_Balance keeps smoothed bar levels, a primed flag and
 * the genre across frames. M_Status formats each row's value into fmtBuf before its next() call
 * measures and draws it.
 */
#include "SummaryMeters.h"

#include "Features.h"
#include "Gfx.h"
#include "MeterData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lirn
{

const char* const kBalanceBandNames[kBalanceBands] = { "SUB",    "LOW",  "LO MID", "MID",
                                                       "HI MID", "HIGH", "AIR" };
const char* const kGenreNames[kGenres] = { "ELECTRONIC", "HIP HOP", "POP", "ROCK", "ACOUSTIC" };
// Guide levels in dB for each genre and band, relative to the reference that relativeBalance
// computes; a bar within 4 dB of its guide counts as on target.
const float kBalanceGuides[kGenres][kBalanceBands] = {
    { 4, 8, 5, 3, -4, -7, -10 }, { 7, 9, 4, 1, -5, -7, -10 }, { 1, 6, 5, 4, -3, -6, -9 },
    { -2, 6, 6, 5, -1, -5, -9 }, { -6, 4, 7, 6, 0, -4, -8 },
};

namespace
{
// What narrow tiles print under the bands when the full names would run together.
constexpr const char* kBalanceShortNames[kBalanceBands] = { "SUB", "LOW", "LM", "MID",
                                                            "HM",  "HI",  "AIR" };
// Band i spans kBandEdges[i] to kBandEdges[i + 1] Hz, so there is one more edge than there are
// bands.
constexpr float kBandEdges[kBalanceBands + 1] = { 20, 60, 150, 400, 1500, 4000, 10000, 20000 };
// PSR grid lines, spanning the plot's 0 to 24 LU range.
constexpr float kPsrGrid[] = { 0, 6, 12, 18, 24 };
constexpr float kBalanceGrid[] = { -12, -6, 0, 6, 12 };
// The field limit for status values, below the size of fmtBuf.
constexpr size_t kStatusField = 40;
// For example, when the loudest band is -10 dB, no band counts below -34 in the reference.
constexpr float kReferenceFloorDb = 24.0f; // below the loudest of LOW to HIGH

// Without a short-term level there is nothing to compare the peak with.
float psrOf(const HistEvent& e)
{
    return isAbsent(e.shortTerm) ? kSilentDb : e.psr;
}

// -18 dB maps to the plot's bottom and +18 to its top, clamped; 0 sits halfway, and +12 sits five
// sixths of the way up.
float balanceY(float v, float pb, float ph)
{
    return pb - std::clamp((v + 18) / 36, 0.0f, 1.0f) * ph;
}
} // namespace

float crestFactor(float holdL, float holdR, float rmsL, float rmsR)
{
    // A silent channel's floor would otherwise count as RMS and inflate the figure.
    const bool l = ! isAbsent(holdL), r = ! isAbsent(holdR);
    // With holds of -1 and -3 and RMS levels of -13 and -15, the crest is -1 - (-14) = 13 dB.
    if (l && r)
        return std::max(holdL, holdR) - (rmsL + rmsR) / 2;
    if (l)
        return holdL - rmsL;
    if (r)
        return holdR - rmsR;
    // With both channels silent, the result is absent and prints as dashes.
    return kSilentDb;
}

float balanceBandDb(const float* mags, double rate, int band)
{
    // For example, with bins 10 Hz wide the LOW band of 60 to 150 Hz sums bins 6 to 14, since last
    // is exclusive. Bin 0 is never summed, and last stays below kBins.
    const double binHz = rate / Features::kFftSize;
    const float lo = kBandEdges[band], hi = kBandEdges[band + 1];
    const int first = std::max(static_cast<int>(std::floor(lo / binHz)), 1);
    const int last = std::min(static_cast<int>(std::floor(hi / binHz)), Features::kBins - 1);
    double sum = 0;
    for (int b = first; b < last; ++b)
        sum += static_cast<double>(mags[b]) * mags[b];
    // Dividing the energy by the band's width in octaves makes wide and narrow bands comparable;
    // LO MID, 150 to 400 Hz, is about 1.415 octaves. The 1e-20 keeps the log finite for an empty
    // band, giving -200 dB.
    const double octaves = band == kBalanceBands - 1 ? 1.0 : std::log2(hi / lo);
    return static_cast<float>(10 * std::log10(sum / octaves + 1e-20));
}

bool relativeBalance(const float (&bandDb)[kBalanceBands], float (&relative)[kBalanceBands])
{
    // A band far below the loudest (a tone, a sweep) counts at the floor, or one empty band
    // would sink the reference and leave no bars at all.
    const float loudest = *std::max_element(bandDb + 1, bandDb + 6);
    // When even the loudest band is absent, it returns false and leaves relative untouched.
    if (isAbsent(loudest))
        return false;
    float ref = 0;
    // The reference is the mean of the five bands, each raised to at least loudest - 24: with the
    // loudest at -10, a band at -60 counts as -34.
    for (int i = 1; i <= 5; ++i)
        ref += std::max(bandDb[i], loudest - kReferenceFloorDb) / 5;
    for (int i = 0; i < kBalanceBands; ++i)
        relative[i] = std::max(bandDb[i] - ref, -40.0f);
    return true;
}

bool withinGuide(float level, float guide)
{
    // On target when within 4 dB either way, inclusive: a level of 2 against a guide of 6 passes.
    return std::fabs(level - guide) <= 4.0f;
}

NumbersGrid numbersGrid(float w, float h)
{
    // Three columns when the tile is wider than 1.6 times its height, two when wider than 0.6
    // times, else one. The rows are the rounded-up 6 / columns, giving 2, 3 or 6.
    const int columns = w > 1.6f * h ? 3 : (w > 0.6f * h ? 2 : 1);
    return { columns, (6 + columns - 1) / columns };
}

void numbersText(const MeterData& md, NumbersText& out)
{
    // The six values follow the order of M_Numbers' items: short term, integrated, true peak, PLR,
    // correlation and LRA.
    constexpr size_t n = sizeof(out.value[0]);
    formatReading(out.value[0], n, md.shortTerm, 1);
    formatReading(out.value[1], n, md.integrated, 1);
    formatReading(out.value[2], n, md.truePeakMax, 2);
    // PLR is measured against the integrated level, so it is absent while that is.
    formatDifference(out.value[3], n, isAbsent(md.integrated) ? kSilentDb : md.plr, 1);
    formatCorrelation(out.value[4], n, md);
    // The range spreads the same gated blocks as the integrated level: none, no range.
    formatDifference(out.value[5], n, isAbsent(md.integrated) ? kSilentDb : md.lra, 1);
}

void M_Dynamics::draw(Ctx& ctx)
{
    beginMeter(ctx);
    Gfx& g = ctx.gfx;
    const MeterData& md = *ctx.meters;
    const Palette& p = *ctx.palette;
    const float u = ctx.ui, x = ctx.x, y = ctx.y, w = ctx.w, h = ctx.h;
    const float m = 16 * u;
    title(ctx, "DYNAMICS", m);

    const struct
    {
        float value;
        RGB colour;
        float alpha;
        const char* name;
    } entries[] = {
        // PSR compares the peak with a short-term level, so it needs one.
        { isAbsent(md.shortTerm) ? kSilentDb : md.psr, readingColour(p, 0.5f), 0.95f, "PSR" },
        { isAbsent(md.integrated) ? kSilentDb : md.plr, kText, 0.92f, "PLR" },
        { crestFactor(md.holdL, md.holdR, md.rmsL, md.rmsR), kText, 0.92f, "CREST" },
    };
    // One text buffer per figure, so that room() can measure each before any are drawn.
    char values[3][16];
    for (int i = 0; i < 3; ++i)
        formatDifference(values[i], sizeof(values[i]), entries[i].value, 1);
    // Each figure keeps the room of a two-digit reading whatever it shows, so the row neither
    // shifts nor wraps anew as the figures change width.
    auto room = [&](int i, float size)
    { return std::max(figureWidth(ctx, values[i], size), figureWidth(ctx, "00.0", size)); };
    const float gap = 18 * u;
    // The width the row needs on one line at full size: each figure's room, 6u, its name, and the
    // two gaps between the three entries.
    float total = 2 * gap;
    for (int i = 0; i < 3; ++i)
        total += room(i, 24 * u) + 6 * u + labelWidth(ctx, entries[i].name, 10 * u);
    // A narrow tile shrinks the figures a little, then wraps the row.
    const float shrink = std::clamp((w - 2 * m) / total, 0.6f, 1.0f), size = 24 * u * shrink;
    float ny = y + m + 12 * u, cursor = x + m;
    for (int i = 0; i < 3; ++i)
    {
        const float figureRoom = room(i, size);
        // Only an entry after the first on a line can wrap, so an entry too wide for any line
        // still draws on its own.
        if (cursor > x + m &&
            cursor + figureRoom + 6 * u + labelWidth(ctx, entries[i].name, 10 * u) > x + w - m)
        {
            cursor = x + m;
            ny += captionPx(ctx, size) + 4 * u;
        }
        figure(ctx, values[i], cursor, ny, size, entries[i].colour, entries[i].alpha);
        cursor += figureRoom + 6 * u;
        // The name sits half a figure size below the figure's top; its advance plus the gap moves
        // the cursor on.
        cursor += label(ctx, entries[i].name, cursor, ny + 0.5f * size, 10 * u, 0.45f) + gap;
    }

    // The plot starts below the last row of figures, and never less than 46u below the top margin.
    const float px = x + m + 22 * u,
                pt = std::max(y + m + 46 * u, ny + captionPx(ctx, size) + 10 * u);
    const float pw = w - 2 * m - 22 * u, pb = y + h - m - 14 * u, ph = pb - pt;
    for (float v : kPsrGrid)
    {
        // A PSR of v sits v / 24 of the plot's height above its bottom.
        const float gy = pb - v / 24 * ph;
        g.rect(px, gy, pw, 1, kText, 0.08f);
        std::snprintf(fmtBuf, sizeof(fmtBuf), "%.0f", static_cast<double>(v));
        lineTick(ctx, fmtBuf, px - 6 * u, gy, 2);
    }
    // Events without a short-term level become gaps through psrOf.
    curveFromHist(ctx, px, pt, pw, ph, 0, 24, psrOf, historySpan(pw, u), readingColour(p, 0.6f),
                  0.95f, 1.5f, Absent::gap);
    label(ctx, "PEAK TO SHORT-TERM, LU", x + w - m, pb + 6 * u, 8 * u, 0.3f, 2);
}

// Reads fmtBuf, so the row's value must already be formatted there; the value wraps when name, 8u
// and value exceed the tile less two 16u margins.
bool M_Status::rowWraps(const Ctx& ctx, const char* name) const
{
    const float u = ctx.ui;
    return labelWidth(ctx, name, 9 * u) + 8 * u + figureWidth(ctx, fmtBuf, 11 * u) > ctx.w - 32 * u;
}

// A wrapped value drops one pitch below its name, and the rule line follows the value.
void M_Status::row(Ctx& ctx, float top, const char* name, bool danger, bool wraps)
{
    const float u = ctx.ui, m = 16 * u, pitch = 17 * u;
    label(ctx, name, ctx.x + m, top + 3 * u, 9 * u, 0.4f);
    const float vy = wraps ? top + pitch : top;
    figure(ctx, fmtBuf, ctx.x + ctx.w - m, vy, 11 * u, danger ? kDanger : kText, 0.9f, 2);
    ctx.gfx.rect(ctx.x + m, vy + 15 * u, ctx.w - 2 * m, 1, kText, 0.06f);
}

void M_Status::draw(Ctx& ctx)
{
    beginMeter(ctx);
    const MeterData& md = *ctx.meters;
    const Features& f = *ctx.features;
    const float u = ctx.ui, x = ctx.x, y = ctx.y, w = ctx.w, h = ctx.h;
    const float m = 16 * u;
    title(ctx, "STATUS", m);
    label(ctx, "RESET", x + w - m, y + m, 10 * u, 0.35f, 2);
    // The RESET label's hit region asks for a reset of the statistics.
    ctx.hit(x + w - m - 50 * u, y, 50 * u + m, 30 * u, kActionReset);

    float top = y + m + 24 * u;
    const float pitch = 17 * u, end = y + h - m;
    // Each row formats its value into fmtBuf first; the first row that does not fit ends the
    // list.
    // A value too wide to share its name's line takes the line below.
    auto next = [&](const char* name, bool danger)
    {
        const bool wraps = rowWraps(ctx, name);
        const float height = wraps ? 2 * pitch : pitch;
        // A row that would reach the bottom margin is not drawn, and returning false ends the
        // list, so later rows never show.
        if (top + height >= end)
            return false;
        row(ctx, top, name, danger, wraps);
        top += height;
        return true;
    };
    // An absent level prints as "--" instead of a number and unit.
    auto level = [&](float v, const char* unit)
    {
        if (isAbsent(v))
            std::snprintf(fmtBuf, kStatusField, "--");
        else
            std::snprintf(fmtBuf, kStatusField, "%.2f %s", static_cast<double>(v), unit);
    };

    level(md.samplePeakMax, "dBFS");
    // Peaks above -0.05 show in danger red.
    if (! next("SAMPLE PEAK", md.samplePeakMax > -0.05f))
        return;
    level(md.truePeakMax, "dBTP");
    if (! next("TRUE PEAK", md.truePeakMax > -0.05f))
        return;
    std::snprintf(fmtBuf, kStatusField, "%lld / %lld", static_cast<long long>(md.clipsL),
                  static_cast<long long>(md.clipsR));
    if (! next("CLIPS L / R", md.clipsL != 0 || md.clipsR != 0))
        return;
    // DC is printed as a percentage to three decimals and turns red above 1 percent (0.01) on
    // either channel.
    std::snprintf(fmtBuf, kStatusField, "%.3f%% / %.3f%%", 100.0 * md.dcL, 100.0 * md.dcR);
    if (! next("DC OFFSET", std::max(std::fabs(md.dcL), std::fabs(md.dcR)) > 0.01f))
        return;
    const float mono = monoSumDb(f, md);
    // Here absence prints as a bare "--" instead of formatMonoSum's dashed figure.
    if (isAbsent(mono))
        std::snprintf(fmtBuf, kStatusField, "--");
    else
        formatMonoSum(fmtBuf, kStatusField, mono);
    if (! next("MONO SUM", monoSumDanger(mono)))
        return;
    formatCorrelationMin(fmtBuf, kStatusField, md);
    // Red only once a correlation has been measured and its minimum is negative.
    if (! next("MIN CORRELATION", md.correlationMeasured && md.correlationMin < 0))
        return;
    if (bothSilent(md))
        std::snprintf(fmtBuf, kStatusField, "--");
    else
        std::snprintf(fmtBuf, kStatusField, "%+.0f%%", 100.0 * md.balance);
    if (! next("BALANCE", false))
        return;
    std::snprintf(fmtBuf, kStatusField, "%.0f Hz / %d", md.sampleRate, md.blockSize);
    if (! next("RATE / BUFFER", false))
        return;
    std::snprintf(fmtBuf, kStatusField, "%s", md.channels == 1 ? "MONO" : "STEREO");
    if (! next("INPUT", false))
        return;
    // A film's tempo found in its audio comes as the host's; a live one from the features.
    const bool liveFound = ! md.hostBpmKnown && f.bpmFound;
    // TEMPO shows a detected tempo, from the host or from live detection when the host reports no
    // tempo. Otherwise a known host tempo shows as HOST with its transport state; with neither,
    // there is no tempo row.
    if (md.hostBpmFound || liveFound)
    {
        std::snprintf(fmtBuf, kStatusField, "DETECTED %.1f BPM",
                      static_cast<double>(liveFound ? f.bpm : md.hostBpm));
        if (! next("TEMPO", false))
            return;
    }
    else if (md.hostBpmKnown)
    {
        std::snprintf(fmtBuf, kStatusField, "%.1f BPM %s", static_cast<double>(md.hostBpm),
                      md.hostPlaying ? "PLAYING" : "STOPPED");
        if (! next("HOST", false))
            return;
    }
    // Elapsed time is truncated to whole seconds: 3725 reads "01:02:05".
    const long long seconds = static_cast<long long>(md.elapsed);
    std::snprintf(fmtBuf, kStatusField, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    // The last row; whether it fits no longer matters.
    next("SINCE RESET", false);
}

void M_Balance::draw(Ctx& ctx)
{
    beginMeter(ctx);
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    const Palette& p = *ctx.palette;
    const float u = ctx.ui, x = ctx.x, y = ctx.y, w = ctx.w, h = ctx.h;
    const float m = 16 * u;

    float bandDb[kBalanceBands], relative[kBalanceBands];
    // Band energies come from the current FFT magnitudes at the current sample rate.
    for (int i = 0; i < kBalanceBands; ++i)
        bandDb[i] = balanceBandDb(f.mags, f.sampleRate, i);
    // Silence has no balance: the bars go, and the next sound jumps to its levels.
    const bool live = relativeBalance(bandDb, relative);
    // Each frame closes 0.6·dt of the gap, capped at all of it: at dt 0.016, that is about 1
    // percent.
    const float k = std::min(0.6f * ctx.dt, 1.0f);
    for (int i = 0; live && i < kBalanceBands; ++i)
        displayLevel[i] =
            primed ? displayLevel[i] + (relative[i] - displayLevel[i]) * k : relative[i];
    primed = live;

    title(ctx, "TONAL BALANCE", m);
    // The genre gives way to the title: first "GUIDE" goes, then the genre drops a line.
    const char* genre = kGenreNames[genreIndex];
    // room is the width left beside the title for the genre name.
    const float room = w - 2 * m - labelWidth(ctx, "TONAL BALANCE", 10 * u) - 8 * u;
    const float nameW = labelWidth(ctx, genre, 10 * u);
    const bool sameLine = nameW <= room;
    const float gy = sameLine ? y + m : y + m + captionPx(ctx, 10 * u) + 4 * u;
    label(ctx, genre, x + w - m, gy, 10 * u, 0.6f, 2);
    // GUIDE shows only when it fits beside the name on whichever line the name took.
    if (nameW + 8 * u + labelWidth(ctx, "GUIDE", 8 * u) <= (sameLine ? room : w - 2 * m))
        label(ctx, "GUIDE", x + w - m - nameW - 8 * u, gy, 8 * u, 0.3f, 2);
    // Clicking the genre corner steps to the next guide.
    ctx.hit(x + w - m - 120 * u, y, 120 * u + m, 30 * u, kActionNextOption);

    const float px = x + m + 20 * u, pw = w - 2 * m - 40 * u;
    const float pt = y + m + 24 * u, ph = h - 2 * m - 40 * u, pb = pt + ph;
    auto yOf = [&](float v) { return balanceY(v, pb, ph); };
    for (float v : kBalanceGrid)
    {
        // The 0 dB line, the reference level, is brighter.
        g.rect(px, yOf(v), pw, 1, kText, v == 0.0f ? 0.2f : 0.07f);
        std::snprintf(fmtBuf, sizeof(fmtBuf), "%+.0f", static_cast<double>(v));
        lineTick(ctx, fmtBuf, px - 6 * u, yOf(v), 2);
    }
    const float cw = pw / kBalanceBands;
    // Full names when they all fit their columns, else short ones, else every other short one.
    auto fits = [&](const char* const* names)
    {
        for (int i = 0; i < kBalanceBands; ++i)
            if (labelWidth(ctx, names[i], 8 * u) > 0.95f * cw)
                return false;
        return true;
    };
    const bool full = fits(kBalanceBandNames);
    const char* const* names = full ? kBalanceBandNames : kBalanceShortNames;
    // When even the short names crowd, only columns 0, 2, 4 and 6 get labels.
    const int every = full || fits(kBalanceShortNames) ? 1 : 2;
    for (int i = 0; i < kBalanceBands; ++i)
    {
        const float cx = px + i * cw;
        const float guide = kBalanceGuides[genreIndex][i], v = displayLevel[i];
        // The guide box spans guide ± 4 dB, the same range withinGuide accepts.
        g.rect(cx + 0.12f * cw, yOf(guide + 4), 0.76f * cw, yOf(guide - 4) - yOf(guide + 4),
               readingColour(p, 0.5f), 0.1f);
        if (live)
        {
            // The bar runs from the 0 line to the level, up or down, and draws brighter when
            // within the guide.
            g.rect(cx + 0.25f * cw, std::min(yOf(0), yOf(v)), 0.5f * cw, std::fabs(yOf(v) - yOf(0)),
                   barColour(p, 0.6f), withinGuide(v, guide) ? 0.85f : 0.45f);
            // A 2u cap marks the exact level.
            g.rect(cx + 0.25f * cw, yOf(v) - u, 0.5f * cw, 2 * u, readingColour(p, 0.95f), 1);
        }
        if (i % every == 0)
            label(ctx, names[i], cx + 0.5f * cw, pb + 6 * u, 8 * u, 0.45f, 1);
    }
}

void M_Balance::action(int action, CanvasControls& controls)
{
    // Cycles through the five genres; every other action goes to MBase.
    if (action == kActionNextOption)
        genreIndex = (genreIndex + 1) % kGenres;
    else
        MBase::action(action, controls);
}

void M_Numbers::draw(Ctx& ctx)
{
    beginMeter(ctx);
    const MeterData& md = *ctx.meters;
    const Palette& p = *ctx.palette;
    const float u = ctx.ui, x = ctx.x, y = ctx.y, w = ctx.w, h = ctx.h;
    const float m = 16 * u;
    const NumbersGrid grid = numbersGrid(w, h);
    // Each cell is one column and one row of the grid inside the margins.
    const float cw = (w - 2 * m) / grid.columns, ch = (h - 2 * m) / grid.rows;
    // The figure size is limited by both the cell's width and its height.
    const float s = std::min(0.28f * cw, 0.45f * ch);

    NumbersText text;
    numbersText(md, text);
    // A name too wide for its column gives way to its short form, so neighbours never meet.
    const struct
    {
        const char* name;
        const char* shortName;
        RGB colour;
    } items[6] = { { "SHORT TERM LUFS", "SHORT TERM", kText },
                   { "INTEGRATED LUFS", "INTEGRATED", readingColour(p, 0.5f) },
                   { "TRUE PEAK dBTP", "TRUE PEAK", truePeakColour(md.truePeakMax) },
                   { "PLR", "PLR", kText },
                   { "CORRELATION", "CORR", correlationColour(md) },
                   { "LRA", "LRA", kText } };
    for (int i = 0; i < 6; ++i)
    {
        const float cx = x + m + (i % grid.columns) * cw;
        // Each figure is centred vertically in its cell, with its name 14u above it.
        const float vy = y + m + (i / grid.columns) * ch + ch / 2 - s / 2;
        figure(ctx, text.value[i], cx, vy, s, items[i].colour, 0.95f);
        const bool fits = labelWidth(ctx, items[i].name, 9 * u) <= cw - 8 * u;
        label(ctx, fits ? items[i].name : items[i].shortName, cx, vy - 14 * u, 9 * u, 0.4f);
    }
}

} // namespace lirn
