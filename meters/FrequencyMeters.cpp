#include "FrequencyMeters.h"

#include "Features.h"
#include "Gfx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lirn
{
namespace
{
constexpr float kGridHz[] = { 50, 100, 200, 500, 1000, 2000, 5000, 10000 };
constexpr const char* kGridNames[] = { "50", "100", "200", "500", "1k", "2k", "5k", "10k" };
constexpr float kLevelGrid[] = { -72, -60, -48, -36, -24, -12, 0 };
constexpr float kColumnSeconds = 1.0f / 30.0f;
// A row's mean bin power of pink noise falls 3 dB an octave: this tilt draws it level.
constexpr float kSpectrogramTilt = 3.0f;
constexpr float kSpectrogramGamma = 1.6f;
// The narrowest step across between two points of the spectrum's drawn lines.
constexpr float kLineStepPx = 3.0f;

// Collapses the points of a line that lie closer than `step` across into their highest one, in
// place; returns how many are left. Many strokes packed into one pixel column pile up to white.
int highestPerStep(float* pts, int n, float step)
{
    int kept = 0;
    for (int i = 0; i < n; ++i)
    {
        if (kept > 0 && pts[2 * i] - pts[2 * (kept - 1)] < step)
        {
            if (pts[2 * i + 1] < pts[2 * kept - 1])
                pts[2 * kept - 1] = pts[2 * i + 1];
            continue;
        }
        pts[2 * kept] = pts[2 * i];
        pts[2 * kept + 1] = pts[2 * i + 1];
        ++kept;
    }
    return kept;
}
} // namespace

float frequencyPosition(float hz)
{
    return std::log(hz / 20.0f) / std::log(1000.0f);
}

float tiltDb(float hz, float slopeDbPerOctave)
{
    return slopeDbPerOctave * std::log2(hz / 1000.0f);
}

float tiltedLevel(float db, float hz, float slopeDbPerOctave)
{
    // Tilting the silent floor would draw a slope where nothing was measured.
    return isAbsent(db) ? db : db + tiltDb(hz, slopeDbPerOctave);
}

float spectrumY(float db, float plotTop, float plotHeight)
{
    return plotTop + plotHeight - std::clamp((db + 84.0f) / 90.0f, 0.0f, 1.0f) * plotHeight;
}

void spectrogramPixel(const Palette& p, float tiltedDb, unsigned char* rgba)
{
    const float d = std::clamp(
        (tiltedDb - kSpectrogramFloorDb) / (kSpectrogramTopDb - kSpectrogramFloorDb), 0.0f, 1.0f);
    const RGB c0 = readingColour(p, 0.0f), c1 = readingColour(p, 1.0f);
    // The hue runs from the palette's start to its end and the brightness rises with a power of
    // the level, so noise sits low and a tone stands out; the lowest third fades out by alpha,
    // so silence shows the tile's background, not black.
    const float b = std::pow(d, kSpectrogramGamma), a = std::min(3 * d, 1.0f);
    rgba[0] = static_cast<unsigned char>(b * (c0.r + (c1.r - c0.r) * d) * 255);
    rgba[1] = static_cast<unsigned char>(b * (c0.g + (c1.g - c0.g) * d) * 255);
    rgba[2] = static_cast<unsigned char>(b * (c0.b + (c1.b - c0.b) * d) * 255);
    rgba[3] = static_cast<unsigned char>(a * 255);
}

void M_Spectrum::draw(Ctx& ctx)
{
    beginMeter(ctx);
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    const Palette& p = *ctx.palette;
    const float u = ctx.ui, x = ctx.x, y = ctx.y, w = ctx.w, h = ctx.h;
    const float m = 14 * u;
    const float L = x + m, W = w - 2 * m - 26 * u, T = y + m + 14 * u, H = h - 2 * m - 28 * u;
    const float B = T + H;

    LabelRow row;
    for (int i = 0; i < 8; ++i)
    {
        const float fx = L + frequencyPosition(kGridHz[i]) * W;
        g.rect(fx, T, 1, H, kText, 0.08f);
        const float half = labelWidth(ctx, kGridNames[i], 9 * u) / 2;
        if (row.take(fx - half, fx + half, 4 * u))
            label(ctx, kGridNames[i], fx, B + 6 * u, 9 * u, 0.4f, 1);
    }
    for (float v : kLevelGrid)
    {
        g.rect(L, spectrumY(v, T, H), W, 1, kText, 0.08f);
        std::snprintf(fmtBuf, sizeof(fmtBuf), "%.0f", static_cast<double>(v));
        lineTick(ctx, fmtBuf, L + W + 6 * u, spectrumY(v, T, H), 0);
    }

    const float s = slopes[slopeIndex];
    constexpr int n = Features::kSpectrumPoints;
    pts.resize(2 * n);
    peakPts.resize(2 * n);
    for (int i = 0; i < n; ++i)
    {
        const float hz = f.spectrumHz[i];
        const float px = L + frequencyPosition(hz) * W;
        pts[2 * i] = peakPts[2 * i] = px;
        pts[2 * i + 1] = spectrumY(tiltedLevel(f.spectrum[i], hz, s), T, H);
        // The hold is never drawn below the live line, whose smoothing can lag above it.
        peakPts[2 * i + 1] =
            spectrumY(tiltedLevel(std::max(f.spectrumPeak[i], f.spectrum[i]), hz, s), T, H);
    }
    // In a narrow plot the lines keep their highest point per kLineStepPx.
    drawnLive.assign(pts.begin(), pts.end());
    drawnPeak.assign(peakPts.begin(), peakPts.end());
    const int live = highestPerStep(drawnLive.data(), n, kLineStepPx);
    const int held = highestPerStep(drawnPeak.data(), n, kLineStepPx);
    g.fillUnder(drawnLive.data(), live, B, readingColour(p, 0.3f), 0.3f, 0.0f);
    g.lineC(drawnLive.data(), uniformColours(g, live, readingColour(p, 0.65f), 0.95f), live,
            1.5f * ctx.lineWeight, false);
    g.lineC(drawnPeak.data(), uniformColours(g, held, readingColour(p, 0.95f), 0.4f), held,
            ctx.lineWeight, false);

    title(ctx, "SPECTRUM", m);
    if (slopeIndex != 0)
        std::snprintf(fmtBuf, sizeof(fmtBuf), "%.1f DB/OCT", static_cast<double>(s));
    else
        std::snprintf(fmtBuf, sizeof(fmtBuf), "FLAT");
    label(ctx, fmtBuf, x + w - m, cornerY(ctx, "SPECTRUM", fmtBuf, m), 10 * u, 0.5f, 2);
    ctx.hit(x + w - m - 90 * u, y, 90 * u + m, 30 * u, kActionNextOption);
}

void M_Spectrum::action(int action, CanvasControls& controls)
{
    if (action == kActionNextOption)
        slopeIndex = (slopeIndex + 1) % 3;
    else
        MBase::action(action, controls);
}

float spectrogramRowDb(const float* mags, double rate, int row, int rows)
{
    // The mean power of the bins under the row, so noise reads the same level whether a row
    // spans a fraction of a bin or many.
    const auto hzAt = [rows](float r)
    { return 20.0f * std::pow(1000.0f, r / static_cast<float>(rows - 1)); };
    const auto binOf = [rate](float hz)
    {
        return std::clamp(static_cast<float>(hz * Features::kFftSize / rate), 0.0f,
                          static_cast<float>(Features::kBins - 1));
    };
    const float lo = binOf(hzAt(row - 0.5f)), hi = binOf(hzAt(row + 0.5f));
    double power = 0.0;
    if (hi - lo < 1.0f)
    {
        const float b = binOf(hzAt(static_cast<float>(row)));
        const int b0 = std::min(static_cast<int>(b), Features::kBins - 2);
        const float m = mags[b0] + (mags[b0 + 1] - mags[b0]) * (b - static_cast<float>(b0));
        power = static_cast<double>(m) * m;
    }
    else
    {
        const int first = static_cast<int>(std::ceil(lo)), last = static_cast<int>(hi);
        for (int b = first; b <= last; ++b)
            power += static_cast<double>(mags[b]) * mags[b];
        power /= std::max(last - first + 1, 1);
    }
    return power > 1e-24 ? std::max(static_cast<float>(10.0 * std::log10(power)), -100.0f)
                         : -100.0f;
}

void M_Spectrogram::writeColumn(const Ctx& ctx)
{
    const Features& f = *ctx.features;
    for (int i = 0; i < kRows; ++i)
    {
        const float hz = 20.0f * std::pow(1000.0f, static_cast<float>(i) / (kRows - 1));
        const float db = spectrogramRowDb(f.mags, f.sampleRate, i, kRows);
        spectrogramPixel(*ctx.palette, tiltedLevel(db, hz, kSpectrogramTilt),
                         pixels.data() + 4 * i);
    }
    using namespace juce::gl;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, column, 0, 1, kRows, GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    column = (column + 1) % kColumns;
    filled = std::min(filled + 1, kColumns);
}

void M_Spectrogram::draw(Ctx& ctx)
{
    beginMeter(ctx);
    Gfx& g = ctx.gfx;
    const float u = ctx.ui, x = ctx.x, y = ctx.y, w = ctx.w, h = ctx.h;
    if (texture == 0)
    {
        texture = g.makeTexture(kColumns, kRows);
        pixels.assign(4 * kRows, 0);
        column = filled = 0;
    }
    clock += ctx.dt;
    // The tolerance lets a 0.1 s frame write its three columns despite float rounding.
    while (clock >= kColumnSeconds - 1e-6f)
    {
        clock -= kColumnSeconds;
        writeColumn(ctx);
    }

    const float L = x + 14 * u, T = y + 28 * u, W = w - 28 * u - 30 * u, H = h - 28 * u - 14 * u;
    // The newest column sits at the right; columns not yet written are left out, not drawn black.
    const float q = static_cast<float>(column) / kColumns;
    if (filled == kColumns)
        g.texQuad(texture, L, T, (1 - q) * W, H, q, 1, 1, 0);
    g.texQuad(texture, L + (1 - q) * W, T, q * W, H, 0, 1, q, 0);

    const float R = L + W;
    for (int i = 0; i < 8; ++i)
    {
        const float ty = T + (1 - frequencyPosition(kGridHz[i])) * H;
        g.rect(R, ty, 4 * u, 1, kText, 0.4f);
        label(ctx, kGridNames[i], R + 7 * u, ty - 5 * u, 9 * u, 0.4f);
    }
    title(ctx, "SPECTROGRAM", 14 * u);
}

void M_Spectrogram::release(Gfx&)
{
    if (texture != 0)
        juce::gl::glDeleteTextures(1, &texture);
    texture = 0;
}

} // namespace lirn
