/*
 * Turns the analyzer's stereo rings into the per-frame values a visual reads. Each update() first
 * re-prepares its tables if the rate has moved by more than 1 Hz. It then copies the newest
 * windows out of the rings and feeds the new samples to the live beat clock. Level, bands,
 * spectrum, stereo width, mono loss and beat phase are derived in that order; bands and spectrum
 * read the mags that transformMono() leaves. Most outputs move toward their targets through
 * smoothToward, scaled by the frame time dt, so they move at the same speed at any frame rate.
 */
#include "Features.h"

#include "Analyzer.h"
#include "RingReads.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace lirn
{
namespace
{
size_t ringIndex(int64_t pos)
{
    return static_cast<size_t>(pos & Analyzer::kRingMask);
}

float smoothToward(float value, float target, float coefficient)
{
    // The coefficient is a rate times dt; capping it at 1 lands a long frame on the target instead
    // of overshooting it.
    return value + (target - value) * std::min(coefficient, 1.0f);
}

float fraction(double x)
{
    // Stays in [0, 1) for negative x as well, since it is taken from the floor.
    return static_cast<float>(x - std::floor(x));
}

float meanOf(float sum, int count)
{
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

void fillHann(std::vector<float>& window, float& norm)
{
    const size_t n = window.size();
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        // A symmetric Hann window: both end samples are 0.
        window[i] = static_cast<float>(
            0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * static_cast<double>(i) /
                                 static_cast<double>(n - 1)));
        sum += window[i];
    }
    // 2 / sum makes a sine of amplitude A read about A at its peak bin.
    norm = static_cast<float>(2.0 / sum);
}
} // namespace

Features::Features()
    : fft8192(std::make_unique<juce::dsp::FFT>(13)), fft2048(std::make_unique<juce::dsp::FFT>(11))
{
    // A default rate until the first update() reports the analyzer's rate.
    prepare(48000.0);
}

Features::~Features() = default;

void Features::prepare(double rate)
{
    // A rate of zero or less would turn every bin position into infinity.
    sampleRate = rate > 0.0 ? rate : sampleRate;
    rate = sampleRate;
    liveBeat.prepare(rate);
    window8192.resize(kFftSize);
    window2048.resize(kWidthFftSize);
    fillHann(window8192, norm8192);
    fillHann(window2048, norm2048);
    // The window's summed power, which updateWidth() needs to put its floor in bin units.
    windowPower2048 = 0.0;
    for (float v : window2048)
        windowPower2048 += static_cast<double>(v) * v;

    // JUCE's real transforms work in place on 2N floats.
    fftBuf.assign(2 * kFftSize, 0.0f);
    fftL.assign(2 * kWidthFftSize, 0.0f);
    fftR.assign(2 * kWidthFftSize, 0.0f);
    std::fill(std::begin(mags), std::end(mags), 0.0f);

    for (int i = 0; i < kBands; ++i)
    {
        // Each band's centre is the geometric mean of its edges.
        bandHz[i] = std::sqrt(bandEdgeHz(i) * bandEdgeHz(i + 1));
        const BinRange bins = bandBins(i, rate);
        bandLo[i] = bins.lo;
        bandHi[i] = bins.hi;
    }
    for (int i = 0; i < kSpectrumPoints; ++i)
    {
        spectrumHz[i] = spectrumPointHz(i);
        spectrumBin[i] = static_cast<float>(spectrumHz[i] * kFftSize / rate);
        spectrum[i] = -100.0f;
        spectrumPeak[i] = -100.0f;
    }
    // -1 makes the next readNewSamples() count no new samples, instead of treating a whole ring as
    // new.
    lastPos = -1;
}

void Features::update(const Analyzer& analyzer, double now, const Transport& transport,
                      float sensitivity)
{
    const double rate = analyzer.sampleRate.load();
    // Only a change of more than 1 Hz re-prepares (e.g. 44100 to 48000), since prepare() also
    // resets the beat tracker.
    if (rate > 0.0 && std::abs(rate - sampleRate) > 1.0)
        prepare(rate);

    // s is 0 at sensitivity 1; each step adds 8 dB to the level and 10 dB to the bands.
    const float s = sensitivity - 1.0f;
    // dt is held between 1 ms and 100 ms; the first call assumes 60 frames a second.
    dt = time > 0.0 ? std::clamp(now - time, 0.001, 0.1) : 1.0 / 60.0;
    time = now;
    const float d = static_cast<float>(dt);

    const int64_t w = copyNewest(analyzer);
    readNewSamples(analyzer.ringL.data(), analyzer.ringR.data(), w);
    measureLevel(s, d);
    transformMono();
    updateBands(s, d, now);
    updateSpectrum(d);
    updateWidth(d);
    updateMonoDb(d);
    advanceBeatClock(transport);
}

int64_t Features::copyNewest(const Analyzer& analyzer)
{
    // The audio thread writes the rings while they are copied here, without a lock. A copy is
    // whole unless the writer came round to its oldest sample meanwhile: check the position
    // afterwards and copy again, so a wave or spectrum never mixes two passes of the ring.
    constexpr int64_t kLongestCopy = std::max({ kWaveSize, kLongSize, kFftSize });
    const float* L = analyzer.ringL.data();
    const float* R = analyzer.ringR.data();
    int64_t w = analyzer.writePos.load(std::memory_order_acquire);
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        LIRN_RING_READS_BEGIN();
        copyWaves(L, R, w);
        copyMono(L, R, w);
        LIRN_RING_READS_END();
        const int64_t after = analyzer.writePos.load(std::memory_order_acquire);
        // The copy is whole if the writer moved less than the ring's slack beyond the longest
        // window. Up to three tries are made.
        if (after - w <= Analyzer::kRingSize - kLongestCopy)
            break;
        w = after;
    }
    return w;
}

void Features::readNewSamples(const float* L, const float* R, int64_t w)
{
    // Only a level estimate: a sample overwritten while read costs a visual a glitch at most.
    LIRN_RING_READS_BEGIN();
    // Never negative: a different analyzer may stand behind the one read last time.
    const int64_t k = lastPos >= 0 ? std::clamp<int64_t>(w - lastPos, 0, Analyzer::kRingSize) : 0;
    newSamples = static_cast<int>(k);
    monoMin = monoMax = monoRms = 0.0f;
    if (k >= 1)
    {
        double squares = 0.0;
        for (int64_t p = w - k; p < w; ++p)
        {
            const float x = 0.5f * (L[ringIndex(p)] + R[ringIndex(p)]);
            liveBeat.push(x);
            monoMin = std::min(monoMin, x);
            monoMax = std::max(monoMax, x);
            squares += static_cast<double>(x) * x;
        }
        // The RMS of the mono mix over just the new samples.
        monoRms = static_cast<float>(std::sqrt(squares / static_cast<double>(k)));
    }
    LIRN_RING_READS_END();
    lastPos = w;
}

void Features::copyWaves(const float* L, const float* R, int64_t w)
{
    for (int i = 0; i < kWaveSize; ++i)
    {
        const size_t p = ringIndex(w - kWaveSize + i);
        waveL[i] = L[p];
        waveR[i] = R[p];
        waveMono[i] = 0.5f * (L[p] + R[p]);
    }
    for (int i = 0; i < kLongSize; ++i)
    {
        const size_t p = ringIndex(w - kLongSize + i);
        longL[i] = L[p];
        longR[i] = R[p];
    }
}

void Features::measureLevel(float s, float d)
{
    double squares = 0.0;
    float largest = 0.0f;
    // The level uses only the newer half of the wave.
    for (int i = kWaveSize / 2; i < kWaveSize; ++i)
    {
        squares += static_cast<double>(waveMono[i]) * waveMono[i];
        largest = std::max(largest, std::abs(waveMono[i]));
    }
    const double r = std::sqrt(squares / (kWaveSize / 2));
    // dBFS plus 48, so -48 dBFS reads 0 and silence reads -72.
    const float e = r > 1e-12 ? static_cast<float>(20.0 * std::log10(r)) + 48.0f : -72.0f;
    // Maps -48 to 0 dBFS onto 0 to 1; e.g. -12 dBFS with s = 0 gives 36 / 48 = 0.75.
    const float target = std::clamp((8.0f * s + e) / 48.0f, 0.0f, 1.0f);
    // The level rises at 30 per second and falls at 6 per second.
    level = smoothToward(level, target, (target > level ? 30.0f : 6.0f) * d);
    peak = largest;
}

void Features::copyMono(const float* L, const float* R, int64_t w)
{
    for (int i = 0; i < kFftSize; ++i)
    {
        const size_t p = ringIndex(w - kFftSize + i);
        fftBuf[static_cast<size_t>(i)] = 0.5f * (L[p] + R[p]) * window8192[static_cast<size_t>(i)];
    }
}

void Features::transformMono()
{
    // Only the first kFftSize floats hold input; the upper half is zeroed before the transform
    // works in place.
    std::fill(fftBuf.begin() + kFftSize, fftBuf.end(), 0.0f);
    fft8192->performFrequencyOnlyForwardTransform(fftBuf.data(), true);
    for (int b = 0; b < kBins; ++b)
        mags[b] = fftBuf[static_cast<size_t>(b)] * norm8192;
}

void Features::updateBands(float s, float d, double now)
{
    const float binsPerHz = static_cast<float>(kFftSize / sampleRate);
    float lowSum = 0.0f, valueSum = 0.0f, weightedSum = 0.0f;
    int lowCount = 0;
    flux = 0.0f;
    for (int i = 0; i < kBands; ++i)
    {
        const float m = bandMagnitude(mags, { bandLo[i], bandHi[i] }, bandHz[i] * binsPerHz);
        const float db = m > 1e-12f ? 20.0f * std::log10(m) : kSilentDb;
        const float v = bandValue(bandHz[i], db, s);

        bandRaw[i] = v;
        // Flux sums only the rises of band values since the last frame, so onsets count and decays
        // do not.
        flux += std::max(0.0f, v - prevRaw[i]);
        prevRaw[i] = v;

        // Rises quickly and falls linearly at 2.6 per second. bandPeak falls at 0.7 per second
        // after a new high.
        bandLevel[i] = v > bandLevel[i] ? smoothToward(bandLevel[i], v, 40.0f * d)
                                        : std::max(bandLevel[i] - 2.6f * d, v);
        bandPeak[i] = v > bandPeak[i] ? v : std::max(bandPeak[i] - 0.7f * d, v);
        bandSlow[i] = smoothToward(bandSlow[i], v, 3.0f * d);

        // The bands under 130 Hz feed the kick detector and bass.
        if (bandHz[i] < 130.0f)
        {
            lowSum += v;
            ++lowCount;
        }
        valueSum += v;
        weightedSum += static_cast<float>(i) * v;
    }

    // The value-weighted mean band index, scaled to 0 to 1; 0.5 when almost nothing sounds.
    const float c = valueSum > 0.001f ? weightedSum / valueSum / (kBands - 1) : 0.5f;
    centroid = smoothToward(centroid, c, 4.0f * d);

    float sums[3] = {};
    int counts[3] = {};
    for (int i = 0; i < kBands; ++i)
    {
        const float hz = bandHz[i];
        // Lows are under 150 Hz, mids under 2 kHz, highs up to 20 kHz; band centres outside 20 Hz
        // to 20 kHz are left out.
        const int range = hz < 20.0f || hz >= 20000.0f ? -1
                          : hz < 150.0f                ? 0
                          : hz < 2000.0f               ? 1
                                                       : 2;
        if (range >= 0)
        {
            sums[range] += bandLevel[i];
            ++counts[range];
        }
    }
    low = smoothToward(low, meanOf(sums[0], counts[0]), 18.0f * d);
    mid = smoothToward(mid, meanOf(sums[1], counts[1]), 18.0f * d);
    high = smoothToward(high, meanOf(sums[2], counts[2]), 18.0f * d);
    energy = 0.5f * low + 0.3f * mid + 0.2f * high;

    const float x = meanOf(lowSum, lowCount);
    lowAvg = smoothToward(lowAvg, x, 2.5f * d);
    fluxAvg = smoothToward(fluxAvg, flux, 2.5f * d);
    // A kick needs the low mean above 1.18 times its slow average plus 0.04 (e.g. 0.63 when lowAvg
    // is 0.5), still rising, and at least 130 ms since the last kick. Otherwise kick decays.
    if (x > 1.18f * lowAvg + 0.04f && x > prevLow && now - lastKick > 0.13)
    {
        kick = 1.0f;
        lastKick = now;
    }
    else
        kick *= std::exp(-7.0f * d);
    prevLow = x;

    // A hit is the same test on flux with a 70 ms gap; it decays faster than kick.
    if (flux > 1.6f * fluxAvg + 0.06f && now - lastHit > 0.07)
    {
        hit = 1.0f;
        lastHit = now;
    }
    else
        hit *= std::exp(-10.0f * d);

    bass = x > bass ? smoothToward(bass, x, 50.0f * d) : std::max(bass - 1.8f * d, x);
}

void Features::updateSpectrum(float d)
{
    for (int i = 0; i < kSpectrumPoints; ++i)
    {
        const float p = spectrumBin[i];
        const float m = spectrumMagnitude(mags, i > 0 ? spectrumBin[i - 1] : p, p);
        const float u = m > 1e-12f ? std::max(20.0f * std::log10(m), -100.0f) : -100.0f;
        spectrumRaw[i] = u;
        // Rises at 45 per second and falls at 9 per second.
        spectrum[i] = smoothToward(spectrum[i], u, (u > spectrum[i] ? 45.0f : 9.0f) * d);
        // Held at least at the current value, so the hold never dips below what is shown.
        spectrumPeak[i] = std::max(spectrumPeak[i] - 5.0f * d, u);
    }
}

void Features::updateWidth(float d)
{
    for (int i = 0; i < kWidthFftSize; ++i)
    {
        fftL[static_cast<size_t>(i)] = waveL[i] * window2048[static_cast<size_t>(i)];
        fftR[static_cast<size_t>(i)] = waveR[i] * window2048[static_cast<size_t>(i)];
    }
    std::fill(fftL.begin() + kWidthFftSize, fftL.end(), 0.0f);
    std::fill(fftR.begin() + kWidthFftSize, fftR.end(), 0.0f);
    // JUCE's real-only transform leaves interleaved real and imaginary pairs, read below as 2b and
    // 2b + 1.
    fft2048->performRealOnlyForwardTransform(fftL.data(), true);
    fft2048->performRealOnlyForwardTransform(fftR.data(), true);

    const double binsPerHz = kWidthFftSize / sampleRate;
    // The band's mean square per channel from its bins: M^2 + S^2 is half of L^2 + R^2, and the
    // one-sided bins hold half of the windowed signal's energy times the transform size.
    const double floorPower =
        std::pow(10.0, kWidthFloorDb / 10.0) * kWidthFftSize * windowPower2048 / 2.0;
    for (int v = 0; v < kWidthBands; ++v)
    {
        // DC (bin 0) is skipped, and no band reaches past the Nyquist bin.
        const int b0 = std::max(1, static_cast<int>(std::floor(kWidthEdges[v] * binsPerHz)));
        const int b1 = std::min(static_cast<int>(std::floor(kWidthEdges[v + 1] * binsPerHz)),
                                kWidthFftSize / 2);
        double sumM = 0.0, sumS = 0.0;
        for (int b = b0; b < b1; ++b)
        {
            const size_t re = 2 * static_cast<size_t>(b), im = re + 1;
            const double mRe = 0.5 * (fftL[re] + fftR[re]), mIm = 0.5 * (fftL[im] + fftR[im]);
            const double sRe = 0.5 * (fftL[re] - fftR[re]), sIm = 0.5 * (fftL[im] - fftR[im]);
            sumM += mRe * mRe + mIm * mIm;
            sumS += sRe * sRe + sIm * sIm;
        }
        const double total = sumM + sumS;
        // A band below the floor counts as dead and its width eases to 0, so noise is not read as
        // width.
        widthLive[v] = total > floorPower;
        const float width =
            widthLive[v] ? static_cast<float>(std::min(1.0, 2.0 * sumS / total)) : 0.0f;
        widthBand[v] = smoothToward(widthBand[v], width, 6.0f * d);
    }
}

void Features::updateMonoDb(float d)
{
    double monoPower = 0.0, channelPower = 0.0;
    for (int i = 0; i < kWaveSize; ++i)
    {
        monoPower += static_cast<double>(waveMono[i]) * waveMono[i];
        channelPower += 0.5 * (static_cast<double>(waveL[i]) * waveL[i] +
                               static_cast<double>(waveR[i]) * waveR[i]);
    }
    // Mono power against mean channel power: identical channels read 0 dB, one silent channel or
    // uncorrelated channels read about -3 dB, and opposite polarity hits the floor and is held at
    // -30.
    const double u =
        channelPower > 1e-10 ? 10.0 * std::log10(std::max(monoPower, 1e-10) / channelPower) : 0.0;
    monoDb = smoothToward(monoDb, static_cast<float>(std::clamp(u, -30.0, 6.0)), 5.0f * d);
}

void Features::advanceBeatClock(const Transport& transport)
{
    bpmFound = false;
    // A host tempo wins. While playing, the host's ppq is followed; while stopped, the position
    // runs on at that tempo. Otherwise the live clock is used when listening, or a free 120 BPM.
    if (transport.bpmKnown)
    {
        bpm = static_cast<float>(transport.bpm);
        beatPos = transport.playing ? transport.ppq : beatPos + bpm * dt / 60.0;
    }
    else if (transport.listen)
    {
        beatPos = liveBeat.advance(beatPos, dt);
        bpm = static_cast<float>(liveBeat.bpm());
        bpmFound = liveBeat.locked();
    }
    else
    {
        bpm = 120.0f;
        beatPos += bpm * dt / 60.0;
    }
    // Pre-roll (negative positions) holds both phases at the start of the bar.
    const double b = std::max(beatPos, 0.0);
    const float newBeat = fraction(b), newBar = fraction(b / 4.0);
    // A tick marks a wrap since the last frame; e.g. a phase going from 0.95 to 0.02.
    beatTick = newBeat < beatPhase;
    barTick = newBar < barPhase;
    beatPhase = newBeat;
    barPhase = newBar;
}

} // namespace lirn
