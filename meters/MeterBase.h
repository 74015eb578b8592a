#pragma once

#include "Content.h"
#include "HistEvent.h"
#include "LoudnessTargets.h"
#include "Palettes.h"
#include "Silence.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lirn
{

/** Labels, numbers, ticks and grid lines of every meter. */
constexpr RGB kText { 0.88f, 0.88f, 0.92f };
/** Overs, clips and readings above their limit. */
constexpr RGB kDanger { 1.0f, 0.33f, 0.33f };
/** Below this size the monospaced font's dotted zero reads as an eight, so figures switch to
    the sans font, whose zero is plain. */
constexpr float kPlainZeroPx = 15.0f;

/** A meter text size: size, but at least the frame's minimum caption (minCaptionPx). */
float captionPx(const Ctx& ctx, float size);

/** A palette colour for a filled bar: its hue kept, saturated to at least kBarSaturation and its
    luminance at most kBarLuma, so pale palettes do not wash to white under the glow and a light
    hold mark still shows on it; calmed as a reading is. */
constexpr float kBarLuma = 0.4f;
constexpr float kBarSaturation = 0.35f;
RGB barColour(const Palette& p, float t);

/** "%.1f" / "%.2f" of v, or "--.-" / "--.--" when absent; the sign of a rounded -0.0 is kept,
    as printf (and lirn-analyze) print it. Returns buf. */
const char* formatReading(char* buf, size_t size, float v, int decimals);
/** formatReading for a difference of levels (PLR, PSR, crest): one that rounds to zero prints
    unsigned, as "0.0", never "-0.0". Returns buf. */
const char* formatDifference(char* buf, size_t size, float v, int decimals);
/** The mono sum against the stereo level, signed to a tenth: "+0.0 dB" (never "-0.0 dB") for
    one that rounds to zero, "--.- dB" when absent. Returns buf. */
const char* formatMonoSum(char* buf, size_t size, float db);
/** A count and what it counts: "1 CLIP", "3 CLIPS" for `thing` "CLIP". Returns buf. */
const char* formatCount(char* buf, size_t size, int64_t count, const char* thing);

// Scale mappings, in scene pixels.
/** Level meter: -60 dBFS at bottom, +3 at top, clamped. */
float levelBarY(float db, float top, float bottom);
/** True-peak meter: -36 dBTP at sx, +3 at sx + sw, clamped. */
float truePeakX(float db, float sx, float sw);
/** Loudness history: -42 LUFS at the plot's bottom, 0 at its top, clamped. */
float loudHistY(float lufs, float plotTop, float plotHeight);
/** Loudness history span in events for a plot pw pixels wide: pw / u, 120..3000. */
int historySpan(float pw, float u);
/** x of point j of the newest k of `count` history slots; the newest sits at x + w. */
float histPointX(int j, int k, int count, float x, float w);

// Colour rules of readings.
/** Level meter hold readout: danger above -0.1 dBFS. */
RGB holdReadoutColour(float hold);
/** Level meter hold mark: danger above 0 dBFS. */
RGB holdMarkColour(float hold);
/** True-peak readout and hold marks: danger above -0.05 dBTP. */
RGB truePeakColour(float dbtp);
/** Integrated minus target: on target within 1 LU, danger when louder, text when quieter. */
RGB targetDiffColour(const Palette& p, float diffLu);

/** Both channels silent: stereo figures have nothing to measure. */
bool bothSilent(const MeterData& md);
/** The mono-sum figure in dB, or -120 (absent) while both channels are silent, when the
    features fall back to 0. */
float monoSumDb(const Features& f, const MeterData& md);
/** Mono-sum danger: a live figure below -3 dB. */
bool monoSumDanger(float db);

/** The correlation needs signal in both channels; with one silent it has nothing to measure
    and the analyzer's 0 is no reading. */
bool correlationLive(const MeterData& md);
/** "%+.2f" of the correlation, or "--.--" while it has nothing to measure. Returns buf. */
const char* formatCorrelation(char* buf, size_t size, const MeterData& md);
/** "%+.2f" of the lowest correlation since the reset, or "--.--" while nothing has been
    correlated yet (silence, one channel only). Returns buf. */
const char* formatCorrelationMin(char* buf, size_t size, const MeterData& md);
/** Correlation readout colour: danger when live and negative. */
RGB correlationColour(const MeterData& md);

/** The spans taken on one row of labels: a label that would come within `gap` of one gives way,
    so crowded scales drop labels instead of running them together. */
struct LabelRow
{
    static constexpr int kMaxSpans = 16;
    float left[kMaxSpans] {}, right[kMaxSpans] {};
    int count = 0;
    /** Takes [l, r] and returns true when it keeps `gap` from every span taken. */
    bool take(float l, float r, float gap);
};

/** What the hit regions of meters do when clicked. */
enum MeterAction
{
    kActionReset = 1,      // clears the statistics and starts the analyzer over
    kActionNextTarget = 2, // steps to the next loudness target
    kActionNextOption = 3, // steps a display option of the meter alone (tilt, window, genre)
};

/** The shared look and history curve of every meter. Meters keep no state of their own
    beyond these scratch members unless documented otherwise. */
class MBase : public Content
{
public:
    /** Every meter's reset region asks for a reset of the statistics. */
    void action(int action, CanvasControls& controls) override;

    /** What a history curve does with an absent value after the first measured one. */
    enum class Absent
    {
        atFloor, // a level: silence is the bottom of the scale
        gap,     // a reading of something that was not there: the line breaks
    };
    /** Draws the newest history values (count slots, at least 2) as an open line. */
    void curveFromHist(Ctx& ctx, float x, float y, float w, float h, float lo, float hi,
                       float (*get)(const HistEvent&), int count, RGB c, float a, float width,
                       Absent absent = Absent::atFloor);

    char fmtBuf[64] {};
    std::vector<float> pts;

protected:
    /** Meters draw with ordinary blending: undo a previous content's additive mode. */
    static void beginMeter(Ctx& ctx);
    /** Upper-case title at the top-left margin. */
    static void title(Ctx& ctx, const char* s, float margin);
    /** Small sans label: kText, font 1, tracking 1.2u; returns its advance. */
    static float label(Ctx& ctx, const char* s, float x, float y, float size, float alpha,
                       int align = 0);
    /** Scale tick label: 9u, kText, alpha 0.4, a figure. */
    static void tickLabel(Ctx& ctx, const char* s, float x, float y, int align);
    /** A tick label centred on its grid line at lineY, at any text size. */
    static void lineTick(Ctx& ctx, const char* s, float x, float lineY, int align);
    /** The top of a plot whose top line carries a tick label: at least top, and low enough
        that the label clears a header ending at headerBottom at any text size. */
    static float plotTop(const Ctx& ctx, float top, float headerBottom);
    /** A reading: monospaced, untracked, at least the minimum caption, in the sans font while small
        (see kPlainZeroPx); returns its advance. */
    static float figure(Ctx& ctx, const char* s, float x, float y, float size, RGB c, float a,
                        int align = 0);
    /** Top of a 10u label right aligned in the title's row, or of the row below when the two
        would meet. */
    static float cornerY(const Ctx& ctx, const char* titleText, const char* text, float margin);
    /** Width of s as label() draws it. */
    static float labelWidth(const Ctx& ctx, const char* s, float size);
    /** Width of s as figure() draws it. */
    static float figureWidth(const Ctx& ctx, const char* s, float size);
    /** Formats a reading into fmtBuf (see formatReading). */
    const char* reading(float v, int decimals);
    /** Formats a difference into fmtBuf (see formatDifference). */
    const char* difference(float v, int decimals);
    /** n copies of one colour in the drawing layer's scratch colour list, for lineC. */
    static const float* uniformColours(Gfx& g, int n, RGB c, float a);
};

} // namespace lirn
