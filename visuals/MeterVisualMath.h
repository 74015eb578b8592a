#pragma once

#include <cstddef>

namespace lirn
{

struct MeterData;

/** The loudness target the meter visuals measure against. */
struct TargetRow
{
    const char* name; // the row's name, or "NO TARGET"
    float lufs;       // -14 when the row has no target
    float ceiling;    // dBTP; -1 when the row has no target
};

/** Row of kTargets for a target index, clamped to the table. */
TargetRow targetRow(int targetIndex);

/** fmt of v into buf, or `absent` when v is at or below -99 (no reading). */
void formatFigure(char* buf, size_t size, const char* fmt, float v, const char* absent);

// Horizon: tonal balance in seven bands.
constexpr int kHorizonBands = 7;
/** Band energies in dB per octave from the 8192-point magnitudes (bins 0..lastBin). */
void horizonBandLevels(const float* mags, int lastBin, double sampleRate, float db[kHorizonBands]);
/** Each band against the mean of the five middle ones, floored at -40. */
void horizonRelative(const float db[kHorizonBands], float rel[kHorizonBands]);
/** Catmull-Rom curve through the seven values at s in 0..1. */
float horizonSpline(const float v[kHorizonBands], float s);
/** Height of value q (dB, halved on the scale) above `baseline`, at most `height`. */
float horizonY(float q, float baseline, float height);

// Target: loudness as rings around the target.
/** Radius of a loudness lu LU away from the target, the target ring being R. */
float targetRadius(float lu, float R);
/** Short-term and integrated loudness as the rings show them: silence sits at T - 20. */
struct LoudnessPicture
{
    float shortTerm, integrated;
};
LoudnessPicture targetPicture(const MeterData& md, float T);

/** Height of v dBTP between bottom (-18) and top (+2). */
float trailY(float v, float top, float bottom);
/** Height of loudness v between bottom (T - 18) and top (T + 8). */
float riverY(float v, float T, float top, float bottom);

/** One headroom column: fractions of its height and the figure it prints. */
struct HeadroomColumn
{
    float fill, marker; // 0..1
    bool over;
    bool measured; // false when the column shows the silence fallback: no figure
    float figure;
};
struct Headroom
{
    HeadroomColumn toTarget, toCeiling;
};
Headroom headroomColumns(const MeterData& md, const TargetRow& row);
/** A headroom column's figure with its unit: tenths, but an over too small for them shows
    hundredths and at least 0.01 ("-0.03 dB", never "-0.0"); a figure that rounds to zero
    without being over reads "+0.0". */
void formatHeadroom(char* buf, size_t size, const HeadroomColumn& c, const char* unit);

/** Loop shape of breath from correlation, level and the tile's smaller side. */
struct BreathShape
{
    float sy, anti, sx, radius;
};
BreathShape breathShape(float corr, float level, float m);
/** Caption for a correlation reading. */
const char* breathCaption(float corr);

} // namespace lirn
