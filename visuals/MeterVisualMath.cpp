/*
 * Computes the numbers the meter visuals draw with: a target row with a fallback, figures with a
 * placeholder when there is no reading, seven-band tonal balance and the curve through it, and the
 * mappings from loudness or peak to ring radius, height and headroom fill. horizonRelative takes
 * the dB array that horizonBandLevels fills, and horizonSpline and horizonY shape the relative
 * values into a curve. The other functions stand alone and keep no state.
 */
#include "MeterVisualMath.h"

#include "MeterBase.h"
#include "MeterData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lirn
{
namespace
{
float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}
} // namespace

TargetRow targetRow(int targetIndex)
{
    const Target& t = targetAt(targetIndex);
    // Without a target, the visuals still get a scale to draw on: -14 LUFS with a -1 dBTP ceiling.
    if (! targetExists(t))
        return { "NO TARGET", -14.0f, -1.0f };
    return { t.name, t.lufs, t.ceiling };
}

void formatFigure(char* buf, size_t size, const char* fmt, float v, const char* absent)
{
    if (isAbsent(v))
        std::snprintf(buf, size, "%s", absent);
    else
        std::snprintf(buf, size, fmt, static_cast<double>(v));
}

void horizonBandLevels(const float* mags, int lastBin, double sampleRate, float db[kHorizonBands])
{
    static constexpr double edges[kHorizonBands + 1] = {
        20, 60, 150, 400, 1500, 4000, 10000, 20000
    };
    // Bin width of the 8192-point transform. At 48000 Hz it is about 5.86 Hz, so the 20–60 Hz band
    // sums bins 3 to 9.
    const double hzPerBin = sampleRate / 8192.0;
    for (int k = 0; k < kHorizonBands; ++k)
    {
        double sum = 0.0;
        // A zero sample rate leaves the sum at 0, which the 1e-20 floor turns into -200 dB rather
        // than minus infinity.
        if (hzPerBin > 0.0)
        {
            const int lo = std::max(static_cast<int>(edges[k] / hzPerBin), 1);
            const int hi = std::min(static_cast<int>(edges[k + 1] / hzPerBin), lastBin);
            for (int i = lo; i < hi; ++i)
                sum += static_cast<double>(mags[i]) * mags[i];
        }
        // Per octave, so that pink noise reads level; the top band is one octave anyway.
        if (k < kHorizonBands - 1)
            sum /= std::log2(edges[k + 1] / edges[k]);
        db[k] = static_cast<float>(10.0 * std::log10(sum + 1e-20));
    }
}

void horizonRelative(const float db[kHorizonBands], float rel[kHorizonBands])
{
    float e = 0.0f;
    // The reference is the mean of bands 1 to 5, leaving out the lowest and the top band.
    for (int k = 1; k <= 5; ++k)
        e += db[k];
    e /= 5.0f;
    for (int k = 0; k < kHorizonBands; ++k)
        rel[k] = std::max(db[k] - e, -40.0f);
}

float horizonSpline(const float v[kHorizonBands], float s)
{
    // s picks segment g and position t within it. s = 0.5 gives g = 3 and t = 0, so the curve
    // returns v[3]. s = 1 clamps g to 5 with t = 1, which yields v[6].
    const int g = std::clamp(static_cast<int>(6.0f * s), 0, 5);
    const float t = 6.0f * s - static_cast<float>(g);
    const float p0 = v[std::max(g - 1, 0)], p1 = v[g], p2 = v[g + 1];
    const float p3 = v[std::min(g + 2, 6)];
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t * t +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t * t * t);
}

float horizonY(float q, float baseline, float height)
{
    // q is halved on the scale: 0 sits at half height, +44 at the top and -44 at the baseline.
    return baseline - height * clamp01((0.5f * q + 22.0f) / 44.0f);
}

float targetRadius(float lu, float R)
{
    // Each 10 LU doubles or halves the radius: +10 gives 2R, and -10 gives R/2.
    return std::pow(2.0f, lu / 10.0f) * R;
}

LoudnessPicture targetPicture(const MeterData& md, float T)
{
    // A short-term reading below -60 counts as silence, and both rings sit 20 LU under the target.
    if (md.shortTerm < -60.0f)
        return { T - 20.0f, T - 20.0f };
    return { md.shortTerm, md.integrated };
}

float trailY(float v, float top, float bottom)
{
    return bottom + (top - bottom) * clamp01((v + 18.0f) / 20.0f);
}

float riverY(float v, float T, float top, float bottom)
{
    const float floor = T - 18.0f;
    // The span is 26 dB from T - 18 up to T + 8. With T = -14, that runs from -32 at the bottom to
    // -6 at the top.
    return bottom + (top - bottom) * clamp01((std::max(v, floor) - floor) / 26.0f);
}

Headroom headroomColumns(const MeterData& md, const TargetRow& row)
{
    const float T = row.lufs, c = row.ceiling;
    const bool silent = md.shortTerm < -60.0f;
    // Integrated loudness is used once it is above -60. Before that, the short-term reading stands
    // in.
    const float loudness =
        silent ? T - 18.0f : (md.integrated > -60.0f ? md.integrated : md.shortTerm);
    const float peak = silent ? -24.0f : std::max(md.truePeakHoldL, md.truePeakHoldR);

    Headroom r {};
    // The marker at 0.75 is where the target falls: (T - (T - 18)) / 24 = 18 / 24.
    r.toTarget = { clamp01((loudness - (T - 18.0f)) / 24.0f), 0.75f, loudness > T + 1.0f, ! silent,
                   loudness - T };
    r.toCeiling = { clamp01((peak + 24.0f) / 26.0f), clamp01((c + 24.0f) / 26.0f), peak > c,
                    ! silent && ! isAbsent(peak), c - peak };
    return r;
}

void formatHeadroom(char* buf, size_t size, const HeadroomColumn& c, const char* unit)
{
    const float v = c.figure;
    if (std::fabs(v) >= 0.05f)
        std::snprintf(buf, size, "%+.1f %s", static_cast<double>(v), unit);
    else if (c.over)
        std::snprintf(buf, size, "%+.2f %s",
                      static_cast<double>(std::copysign(std::max(std::fabs(v), 0.01f), v)), unit);
    else
        std::snprintf(buf, size, "+0.0 %s", unit);
}

BreathShape breathShape(float corr, float level, float m)
{
    BreathShape s {};
    // The vertical scale runs from 0.55 at zero correlation to 1.0 at full correlation. Only
    // negative correlation sets anti.
    s.sy = 0.55f + 0.45f * std::max(corr, 0.0f);
    s.anti = std::max(-corr, 0.0f);
    // Widest at decorrelation and beyond: 1.0 + 0.25 level keeps the loops inside the tile.
    s.sx = 0.55f + 0.45f * clamp01(1.0f - corr) + 0.25f * level;
    s.radius = (0.85f + 0.15f * level) * 0.36f * m;
    return s;
}

const char* breathCaption(float corr)
{
    if (corr < -0.2f)
        return "PHASE TROUBLE";
    if (corr > 0.9f)
        return "NEARLY MONO";
    return "CORRELATION";
}

} // namespace lirn
