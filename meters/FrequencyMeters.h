#pragma once

#include "MeterBase.h"

#include <vector>

namespace lirn
{

/** Position of a frequency on the log axis: 0 at 20 Hz, 1 at 20 kHz. */
float frequencyPosition(float hz);
/** Display tilt in dB at a frequency: 0 at 1 kHz, +slope per octave above. */
float tiltDb(float hz, float slopeDbPerOctave);
/** A spectrum level as displayed: tilted, except an absent level, which stays the floor. */
float tiltedLevel(float db, float hz, float slopeDbPerOctave);
/** Spectrum plot: -84 dB at the bottom, +6 at the top, clamped. */
float spectrumY(float db, float plotTop, float plotHeight);
/** Level in dB of spectrogram row `row` of `rows` (log spaced, 20 Hz to 20 kHz) from the FFT
    magnitudes: the mean power of the bins it spans, or the interpolated bin when it spans less
    than one; -100 at the floor. */
float spectrogramRowDb(const float* mags, double rate, int row, int rows);
/** The spectrogram's colour scale: the floor is transparent, the top the palette's end. */
constexpr float kSpectrogramFloorDb = -90.0f;
constexpr float kSpectrogramTopDb = -20.0f;
/** One spectrogram pixel (RGBA bytes, alpha not premultiplied) for a tilted level in dB. */
void spectrogramPixel(const Palette& p, float tiltedDb, unsigned char* rgba);

/** The dB spectrum on a log frequency axis with a body, live line, peak line and a tilt. */
class M_Spectrum : public MBase
{
public:
    void draw(Ctx& ctx) override;
    /** The tilt label steps the tilt; it leaves the statistics alone. */
    void action(int action, CanvasControls& controls) override;

    static constexpr float slopes[3] = { 0.0f, 3.0f, 4.5f };
    int slopeIndex = 2;
    std::vector<float> peakPts;              // scratch x, y pairs of the peak line
    std::vector<float> drawnLive, drawnPeak; // both lines as drawn, a point per 3 px at most
};

/** A scrolling time-frequency image: one texture column per 1/30 s of canvas time. */
class M_Spectrogram : public MBase
{
public:
    void draw(Ctx& ctx) override;
    /** Deletes the texture; a lost context takes it along without this call. */
    void release(Gfx& g) override;

    static constexpr int kColumns = 360; // 12 s: full within a short film
    static constexpr int kRows = 192;
    unsigned texture = 0;
    int column = 0;
    int filled = 0; // columns written, up to kColumns
    float clock = 0;
    std::vector<unsigned char> pixels;

private:
    void writeColumn(const Ctx& ctx);
};

} // namespace lirn
