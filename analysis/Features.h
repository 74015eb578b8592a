#pragma once

#include "BeatTrack.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace juce::dsp
{
class FFT;
}

namespace lirn
{

class Analyzer;

/** The host's tempo and position, taken each frame from the host readings. */
struct Transport
{
    double bpm = 120.0; // 120 when the host never gave one
    double ppq = 0.0;   // host position in quarter notes
    bool playing = false;
    bool bpmKnown = false;
    /** Without a tempo, whether to find the beats in the audio as it comes (a film keeps its own
        clock). */
    bool listen = false;
};

/** The numbers the visuals move to, derived once per frame on the render thread from the
    analyzer's rings: bands, spectrum, onsets, level, stereo width, waveforms and a beat clock. */
class Features
{
public:
    static constexpr int kBands = 96;
    static constexpr int kSpectrumPoints = 256;
    static constexpr int kWaveSize = 2048;
    static constexpr int kLongSize = 4096;
    static constexpr int kWidthBands = 8;
    static constexpr int kFftSize = 8192;
    static constexpr int kWidthFftSize = 2048;
    static constexpr int kBins = kFftSize / 2 + 1;
    static constexpr float kWidthEdges[kWidthBands + 1] = { 20.0f,   80.0f,   160.0f,
                                                            320.0f,  640.0f,  1300.0f,
                                                            2500.0f, 5000.0f, 20000.0f };

    /** The level (dBFS, RMS over both channels) below which a width band holds no signal. */
    static constexpr float kWidthFloorDb = -70.0f;

    /** Creates the transforms and builds the tables for 48 kHz. */
    Features();
    ~Features();

    /** Builds every table for `rate` and forgets the read position. */
    void prepare(double rate);

    /** One frame: `now` in seconds, `sensitivity` 1 = neutral. Allocates nothing. */
    void update(const Analyzer& analyzer, double now, const Transport& transport,
                float sensitivity);

    float bandLevel[kBands] = {};
    float bandPeak[kBands] = {};
    float bandSlow[kBands] = {};
    float bandRaw[kBands] = {};
    float bandHz[kBands] = {};
    float spectrum[kSpectrumPoints] = {};
    float spectrumPeak[kSpectrumPoints] = {};
    float spectrumHz[kSpectrumPoints] = {};
    float spectrumRaw[kSpectrumPoints] = {};
    float low = 0.0f, mid = 0.0f, high = 0.0f;
    float level = 0.0f;
    float peak = 0.0f;
    float kick = 0.0f;
    float hit = 0.0f;
    float centroid = 0.5f;
    float flux = 0.0f;
    float bass = 0.0f;
    float energy = 0.0f;
    float waveL[kWaveSize] = {};
    float waveR[kWaveSize] = {};
    float waveMono[kWaveSize] = {};
    float longL[kLongSize] = {};
    float longR[kLongSize] = {};
    float widthBand[kWidthBands] = {};
    /** Whether a width band holds signal above kWidthFloorDb: a band with nothing in it, or only
        the leak of a tone next door or dither, has no width to read (and its width falls to 0). */
    bool widthLive[kWidthBands] = {};
    float monoDb = 0.0f;
    float monoMin = 0.0f, monoMax = 0.0f;
    float monoRms = 0.0f;
    int newSamples = 0;
    double time = 0.0;
    double dt = 1.0 / 60.0;
    float beatPhase = 0.0f;
    float barPhase = 0.0f;
    float bpm = 120.0f;
    /** Whether the clock follows beats found in the audio as it comes. */
    bool bpmFound = false;
    bool beatTick = false, barTick = false;
    double sampleRate = 48000.0;

    /** Magnitudes of bins 0..4096 of the latest 8192-point transform, scaled by norm8192. */
    float mags[kBins] = {};

    // Pure mappings behind the tables and the per-band values.
    struct BinRange
    {
        int lo = 0, hi = 0;
    };

    /** Edge e (0..96) of the 96 log-spaced bands, 20 Hz to 20 kHz, computed in float. */
    static float bandEdgeHz(int edge);
    /** The 8192-point bins a band spans: floor of its lower edge, ceiling of its upper. */
    static BinRange bandBins(int band, double rate);
    /** Frequency of spectrum point i (0..255), 20 Hz to 20 kHz. */
    static float spectrumPointHz(int point);
    /** A band's level in dB mapped to 0..1 with a 3 dB per octave tilt, then smoothed. */
    static float bandValue(float hz, float db, float s);
    /** Wide bands take their largest bin, narrow ones interpolate at their centre bin. */
    static float bandMagnitude(const float* magnitudes, BinRange bins, float centreBin);
    /** Points wider than 1.5 bins take the largest bin since the previous point, others
        interpolate; the first point passes its own bin as the previous one. */
    static float spectrumMagnitude(const float* magnitudes, float previousBin, float bin);
    /** Linear interpolation of the magnitudes at fractional bin p. */
    static float magnitudeAt(const float* magnitudes, float p);
    /** Largest magnitude of bins from..to inclusive, clipped to the last bin; 0 if empty. */
    static float largestMagnitude(const float* magnitudes, int from, int to);

private:
    /** Copies the newest waves and FFT input from the rings; returns the position read up to. */
    int64_t copyNewest(const Analyzer& analyzer);
    void readNewSamples(const float* L, const float* R, int64_t w);
    void copyWaves(const float* L, const float* R, int64_t w);
    void copyMono(const float* L, const float* R, int64_t w);
    void measureLevel(float s, float d);
    void transformMono();
    void updateBands(float s, float d, double now);
    void updateSpectrum(float d);
    void updateWidth(float d);
    void updateMonoDb(float d);
    void advanceBeatClock(const Transport& transport);

    std::unique_ptr<juce::dsp::FFT> fft8192, fft2048;
    std::vector<float> window8192, window2048;
    float norm8192 = 0.0f, norm2048 = 0.0f;
    double windowPower2048 = 0.0; // sum of the squared window, to turn bins into a level
    std::vector<float> fftBuf, fftL, fftR;
    int bandLo[kBands] = {}, bandHi[kBands] = {};
    float spectrumBin[kSpectrumPoints] = {};
    float prevRaw[kBands] = {};
    int64_t lastPos = -1;
    float lowAvg = 0.0f, fluxAvg = 0.0f;
    float prevLow = 0.0f;
    double lastKick = 0.0, lastHit = 0.0;
    double beatPos = 0.0;
    LiveBeatClock liveBeat;
};

} // namespace lirn
