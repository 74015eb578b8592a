#include "Features.h"
#include "Analyzer.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace lirn;
using namespace lirn::test;

namespace
{
constexpr double kFrame = 1.0 / 60.0;

// An analyzer and the features that read it, both large: kept off the stack.
struct Rig
{
    std::unique_ptr<Analyzer> analyzer = std::make_unique<Analyzer>();
    std::unique_ptr<Features> features = std::make_unique<Features>();
    double now = 10.0;

    explicit Rig(double rate) { analyzer->prepare(rate); }

    void push(const float* L, const float* R, size_t n)
    {
        for (size_t i = 0; i < n; i += 4096)
            analyzer->process(L + i, R + i, static_cast<int>(std::min<size_t>(4096, n - i)));
    }

    void push(const Stereo& s) { push(s.L.data(), s.R.data(), s.size()); }

    void step(const Transport& transport = {}, double seconds = kFrame)
    {
        now += seconds;
        features->update(*analyzer, now, transport, 1.0f);
    }

    // Feeds `s` in slices of `perFrame` samples with one update after each.
    void play(const Stereo& s, size_t perFrame)
    {
        for (size_t i = 0; i + perFrame <= s.size(); i += perFrame)
        {
            push(s.L.data() + i, s.R.data() + i, perFrame);
            step();
        }
    }
};

Stereo scaledRight(Stereo s, float gain)
{
    for (size_t i = 0; i < s.size(); ++i)
        s.R[i] = gain * s.L[i];
    return s;
}

template <size_t N> int largestIndex(const float (&values)[N])
{
    return static_cast<int>(std::max_element(values, values + N) - values);
}

double fractionOf(double x)
{
    return x - std::floor(x);
}
} // namespace

// Pure mappings ---------------------------------------------------------------------------------

TEST(FeaturesTables, BandBinsFloorTheLowerAndCeilTheUpperEdge)
{
    struct Case
    {
        double rate;
        int band, lo, hi;
    };
    const Case cases[] = {
        { 48000.0, 0, 3, 4 },        { 48000.0, 15, 10, 11 },     { 48000.0, 54, 166, 179 },
        { 48000.0, 95, 3176, 3414 }, { 44100.0, 0, 3, 4 },        { 44100.0, 15, 10, 12 },
        { 44100.0, 54, 180, 195 },   { 44100.0, 95, 3457, 3716 }, { 96000.0, 0, 1, 2 },
        { 96000.0, 15, 5, 6 },       { 96000.0, 54, 83, 90 },     { 96000.0, 95, 1588, 1707 },
    };
    for (const auto& c : cases)
    {
        const auto bins = Features::bandBins(c.band, c.rate);
        EXPECT_EQ(bins.lo, c.lo) << c.rate << " Hz, band " << c.band;
        EXPECT_EQ(bins.hi, c.hi) << c.rate << " Hz, band " << c.band;
    }
    EXPECT_NEAR(Features::bandEdgeHz(0), 20.0f, 1e-4f);
    EXPECT_NEAR(Features::bandEdgeHz(48), 20.0f * std::sqrt(1000.0f), 1e-2f);
    EXPECT_NEAR(Features::bandEdgeHz(96), 20000.0f, 0.05f);
}

TEST(FeaturesTables, SpectrumPointsRunFrom20HzTo20kHzByDecades)
{
    const std::pair<int, float> cases[] = {
        { 0, 20.0f }, { 85, 200.0f }, { 170, 2000.0f }, { 255, 20000.0f }
    };
    for (const auto& [point, hz] : cases)
        EXPECT_NEAR(Features::spectrumPointHz(point), hz, hz * 1e-5f) << "point " << point;

    auto f = std::make_unique<Features>();
    f->prepare(44100.0);
    for (int i = 0; i < Features::kSpectrumPoints; ++i)
        EXPECT_FLOAT_EQ(f->spectrumHz[i], Features::spectrumPointHz(i));
    for (int i = 0; i < Features::kBands; ++i)
        EXPECT_NEAR(f->bandHz[i], std::sqrt(Features::bandEdgeHz(i) * Features::bandEdgeHz(i + 1)),
                    f->bandHz[i] * 1e-5f);
}

TEST(FeaturesTables, BandValueTiltsThreeDbPerOctaveAndSmooths)
{
    struct Case
    {
        float hz, db, s, expected;
    };
    const Case cases[] = {
        { 100.0f, -63.0f, 0.0f, 0.0f },       // bottom of the 60 dB range
        { 100.0f, -3.0f, 0.0f, 1.0f },        // top of it
        { 100.0f, -33.0f, 0.0f, 0.5f },       // smoothstep keeps the middle
        { 100.0f, -48.0f, 0.0f, 0.15625f },   // v = 0.25 -> v^2 (3 - 2v)
        { 200.0f, -51.0f, 0.0f, 0.15625f },   // one octave up is worth 3 dB
        { 100.0f, -58.0f, 0.5f, 0.0740741f }, // sensitivity 1.5 adds 5 dB
        { 100.0f, 20.0f, 0.0f, 1.0f },        // clamped above
        { 20000.0f, -120.0f, 0.0f, 0.0f },    // silence stays 0 up to 20 kHz
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Features::bandValue(c.hz, c.db, c.s), c.expected, 1e-5f)
            << c.hz << " Hz, " << c.db << " dB, s " << c.s;
}

TEST(FeaturesTables, MagnitudePickingInterpolatesNarrowAndTakesTheLargestOfWide)
{
    // Each bin's magnitude is its index, so every answer names the bin (or place) it came from.
    std::vector<float> ramp(Features::kBins);
    for (int b = 0; b < Features::kBins; ++b)
        ramp[static_cast<size_t>(b)] = static_cast<float>(b);

    struct BandCase
    {
        int lo, hi;
        float centre, expected;
    };
    const BandCase bands[] = {
        { 3, 3, 3.25f, 3.25f },           // empty range widened to one bin: interpolated
        { 10, 12, 10.4f, 10.4f },         // two bins wide: still interpolated
        { 10, 13, 11.5f, 13.0f },         // three bins wide: largest, upper edge included
        { 4000, 4200, 4100.0f, 4096.0f }, // clipped to the last bin
        { 4100, 4200, 4150.0f, 0.0f },    // above the last bin: nothing
    };
    for (const auto& c : bands)
        EXPECT_FLOAT_EQ(Features::bandMagnitude(ramp.data(), { c.lo, c.hi }, c.centre), c.expected)
            << "bins " << c.lo << ".." << c.hi;

    struct PointCase
    {
        float previous, bin, expected;
    };
    const PointCase points[] = {
        { 5.2f, 5.2f, 5.2f },          // first point: interpolated at its own bin
        { 100.2f, 101.5f, 101.5f },    // 1.3 bins apart: interpolated
        { 100.2f, 110.7f, 111.0f },    // wider: largest up to one bin past the point
        { 4090.0f, 4200.0f, 4096.0f }, // clipped to the last bin
        { 4100.0f, 4200.0f, 0.0f },    // starts above the last bin: nothing
    };
    for (const auto& c : points)
        EXPECT_FLOAT_EQ(Features::spectrumMagnitude(ramp.data(), c.previous, c.bin), c.expected)
            << "point at " << c.bin;
    EXPECT_FLOAT_EQ(Features::magnitudeAt(ramp.data(), 4096.7f), 4096.0f);
}

// Signals ----------------------------------------------------------------------------------------

TEST(FeaturesSignals, SilenceReadsAsNothing)
{
    Rig rig(48000.0);
    rig.play(Stereo { std::vector<float>(48000), std::vector<float>(48000) }, 800);
    const Features& f = *rig.features;
    for (int i = 0; i < Features::kBands; ++i)
        EXPECT_EQ(f.bandRaw[i], 0.0f) << "band " << i;
    for (int i = 0; i < Features::kSpectrumPoints; ++i)
    {
        EXPECT_EQ(f.spectrumRaw[i], -100.0f) << "point " << i;
        EXPECT_EQ(f.spectrumPeak[i], -100.0f) << "point " << i;
    }
    for (int v = 0; v < Features::kWidthBands; ++v)
        EXPECT_EQ(f.widthBand[v], 0.0f) << "width band " << v;
    EXPECT_EQ(f.level, 0.0f);
    EXPECT_EQ(f.monoDb, 0.0f);
    EXPECT_EQ(f.kick, 0.0f);
    EXPECT_EQ(f.hit, 0.0f);
    EXPECT_EQ(f.newSamples, 800);
}

// R = g * L: width 2 S^2 / (M^2 + S^2) and mono power over mean channel power are exact.
TEST(FeaturesSignals, StereoWidthAndMonoCompatibilityFollowTheChannelRelation)
{
    struct Case
    {
        float gainR, width, monoDb;
    };
    const Case cases[] = {
        { 1.0f, 0.0f, 0.0f },       // identical channels
        { -1.0f, 1.0f, -30.0f },    // opposite channels: no mono at all, clamped
        { 0.5f, 0.2f, -0.457575f }, // M = 0.75 L, S = 0.25 L
    };
    for (const auto& c : cases)
    {
        Rig rig(48000.0);
        rig.play(scaledRight(noise(48000.0, 3.0, 0.5, 7), c.gainR), 800);
        for (int v = 0; v < Features::kWidthBands; ++v)
            EXPECT_NEAR(rig.features->widthBand[v], c.width, 1e-3f)
                << "R = " << c.gainR << " L, width band " << v;
        EXPECT_NEAR(rig.features->monoDb, c.monoDb, 1e-3f) << "R = " << c.gainR << " L";
    }
}

// Only a band with signal in it has a width: not the bands a left-only tone leaks into, nor dither.
TEST(FeaturesSignals, WidthBandsWithoutSignalHoldNoWidth)
{
    const auto tone = sine(48000.0, 1000.0, gainOf(-18.0), 2.0);
    const std::vector<float> none(tone.size(), 0.0f);
    const struct
    {
        const char* name;
        Stereo signal;
        int liveFrom, liveTo; // bands [from, to) that hold signal
    } cases[] = {
        { "left-only 1 kHz sine", Stereo { tone, none }, 4, 5 },
        { "dither alone", noise(48000.0, 2.0, gainOf(-93.0), 3), 0, 0 },
        { "white noise", noise(48000.0, 2.0, gainOf(-20.0), 3), 0, Features::kWidthBands },
    };
    for (const auto& c : cases)
    {
        Rig rig(48000.0);
        rig.play(c.signal, 800);
        for (int v = 0; v < Features::kWidthBands; ++v)
        {
            const bool live = v >= c.liveFrom && v < c.liveTo;
            EXPECT_EQ(rig.features->widthLive[v], live) << c.name << ", width band " << v;
            if (! live)
            {
                EXPECT_LT(rig.features->widthBand[v], 0.01f) << c.name << ", width band " << v;
            }
        }
    }
}

// A sine at a band's centre frequency peaks in that band, at any rate; the features are built
// for 48 kHz, so the other rates also prove the first update rebuilds the tables.
TEST(FeaturesSignals, SineAtABandCentrePeaksInThatBand)
{
    const std::pair<double, int> cases[] = { { 48000.0, 15 }, { 48000.0, 54 }, { 48000.0, 90 },
                                             { 44100.0, 15 }, { 44100.0, 54 }, { 96000.0, 40 },
                                             { 96000.0, 90 } };
    for (const auto& [rate, band] : cases)
    {
        const double hz = 20.0 * std::pow(1000.0, (band + 0.5) / 96.0);
        Rig rig(rate);
        rig.push(sineSegments(rate, hz, { { -40.0, 0.5 } }));
        rig.step();
        EXPECT_EQ(largestIndex(rig.features->bandRaw), band) << rate << " Hz, " << hz << " Hz";
        EXPECT_GT(rig.features->bandRaw[band], 0.1f) << rate << " Hz, " << hz << " Hz";
    }
}

// A sine on a bin just below a spectrum point reads its level on that point, which is where the
// spectrum peaks; narrow points interpolate, so they may read up to the Hann -6 dB neighbour.
TEST(FeaturesSignals, SineOnABinPeaksAtTheNearestSpectrumPointWithItsLevel)
{
    struct Case
    {
        double rate;
        int point;
        float tolerance; // below the sine's level
    };
    const Case cases[] = { { 48000.0, 40, 2.6f }, { 48000.0, 120, 0.1f }, { 48000.0, 230, 0.1f },
                           { 44100.0, 60, 2.6f }, { 44100.0, 200, 0.1f }, { 96000.0, 150, 0.1f } };
    constexpr double kDb = -20.0;
    for (const auto& c : cases)
    {
        const double pointHz = 20.0 * std::pow(1000.0, c.point / 255.0);
        const double bin = std::floor(pointHz * 8192.0 / c.rate);
        const double hz = bin * c.rate / 8192.0;
        int nearest = 0;
        for (int i = 1; i < Features::kSpectrumPoints; ++i)
            if (std::abs(Features::spectrumPointHz(i) - hz) <
                std::abs(Features::spectrumPointHz(nearest) - hz))
                nearest = i;

        Rig rig(c.rate);
        rig.push(sineSegments(c.rate, hz, { { kDb, 0.5 } }));
        rig.step();
        const Features& f = *rig.features;
        const float largest = f.spectrumRaw[largestIndex(f.spectrumRaw)];
        EXPECT_NEAR(f.spectrumRaw[nearest], largest, 0.01f) << c.rate << " Hz, " << hz << " Hz";
        EXPECT_LE(f.spectrumRaw[nearest], kDb + 0.1) << c.rate << " Hz, " << hz << " Hz";
        EXPECT_GE(f.spectrumRaw[nearest], kDb - c.tolerance) << c.rate << " Hz, " << hz << " Hz";
    }
}

TEST(FeaturesSignals, WaveformsAndNewSamplesAreTheNewestOldestFirst)
{
    Stereo s;
    for (int n = 0; n < 20000; ++n)
    {
        s.L.push_back(static_cast<float>(n % 200 - 100) / 100.0f);
        s.R.push_back(0.5f * s.L.back());
    }
    Rig rig(48000.0);
    rig.push(s.L.data(), s.R.data(), 10000);
    rig.step();
    EXPECT_EQ(rig.features->newSamples, 0); // nothing counts as new on the first update

    rig.push(s.L.data() + 10000, s.R.data() + 10000, 300);
    rig.step();
    const Features& f = *rig.features;
    const size_t w = 10300;
    ASSERT_EQ(f.newSamples, 300);
    float lowest = 0.0f, highest = 0.0f;
    double squares = 0.0;
    for (size_t n = w - 300; n < w; ++n)
    {
        const float mono = 0.5f * (s.L[n] + s.R[n]);
        lowest = std::min(lowest, mono);
        highest = std::max(highest, mono);
        squares += mono * mono;
    }
    EXPECT_FLOAT_EQ(f.monoMin, lowest);
    EXPECT_FLOAT_EQ(f.monoMax, highest);
    EXPECT_NEAR(f.monoRms, std::sqrt(squares / 300.0), 1e-6);
    for (size_t i = 0; i < Features::kWaveSize; ++i)
    {
        ASSERT_EQ(f.waveL[i], s.L[w - Features::kWaveSize + i]) << i;
        ASSERT_EQ(f.waveR[i], s.R[w - Features::kWaveSize + i]) << i;
        ASSERT_EQ(f.waveMono[i],
                  0.5f * (s.L[w - Features::kWaveSize + i] + s.R[w - Features::kWaveSize + i]))
            << i;
    }
    for (size_t i = 0; i < Features::kLongSize; ++i)
    {
        ASSERT_EQ(f.longL[i], s.L[w - Features::kLongSize + i]) << i;
        ASSERT_EQ(f.longR[i], s.R[w - Features::kLongSize + i]) << i;
    }

    // More than the ring holds counts as one full ring.
    const Stereo lots = noise(48000.0, 1.5, 0.1, 3);
    rig.push(lots);
    rig.step();
    EXPECT_EQ(rig.features->newSamples, Analyzer::kRingSize);
}

TEST(FeaturesSignals, LevelAndPeakFollowTheNewestMonoSamples)
{
    Rig rig(48000.0);
    rig.play(sineSegments(48000.0, 1000.0, { { -6.0, 1.0 } }), 800);
    const double a = gainOf(-6.0);
    const double expected = (20.0 * std::log10(a / std::sqrt(2.0)) + 48.0) / 48.0;
    EXPECT_NEAR(rig.features->level, expected, 0.005);
    EXPECT_NEAR(rig.features->peak, a, 0.001);
}

// Onsets ----------------------------------------------------------------------------------------

// Every other 10 ms frame replaces the whole transform window with loud low sines, the frames
// between with silence: each loud frame is an onset, so only the refractory time spaces them.
TEST(FeaturesOnsets, PulsesFireOncePerRefractoryTimeAndDecayBetween)
{
    struct Case
    {
        const char* name;
        float Features::*pulse;
        double refractory, decayPerSecond;
    };
    const Case cases[] = { { "kick", &Features::kick, 0.13, 7.0 },
                           { "hit", &Features::hit, 0.07, 10.0 } };
    constexpr double kStep = 0.01;
    constexpr int kFrames = 80;
    constexpr size_t kWindow = 8192;
    Stereo loud { std::vector<float>(kWindow), {} };
    for (const double hz : { 40.0, 60.0, 80.0, 100.0 })
    {
        const auto part = sine(48000.0, hz, 0.25, kWindow / 48000.0);
        for (size_t i = 0; i < kWindow; ++i)
            loud.L[i] += part[i];
    }
    loud.R = loud.L;
    const Stereo silence { std::vector<float>(kWindow), std::vector<float>(kWindow) };

    for (const auto& c : cases)
    {
        Rig rig(48000.0);
        rig.step({}, kStep); // the first update sees no new samples
        double last = -1.0;
        float previous = (*rig.features).*c.pulse;
        int onsets = 0;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            const bool isLoud = frame % 2 == 0;
            rig.push(isLoud ? loud : silence);
            rig.step({}, kStep);
            const float value = (*rig.features).*c.pulse;
            const bool expectOnset = isLoud && (last < 0.0 || rig.now - last > c.refractory);
            if (expectOnset)
            {
                EXPECT_EQ(value, 1.0f) << c.name << " frame " << frame;
                last = rig.now;
                ++onsets;
            }
            else
                EXPECT_NEAR(value, previous * std::exp(-c.decayPerSecond * kStep), 1e-5f)
                    << c.name << " frame " << frame;
            previous = value;
        }
        EXPECT_GE(onsets, 5) << c.name;
    }
}

// Beat clock ------------------------------------------------------------------------------------

TEST(FeaturesBeatClock, TicksWhenThePlayingHostCrossesBeatsAndBars)
{
    Rig rig(48000.0);
    Transport host { 120.0, 2.5, true, true };
    rig.step(host);
    int beats = 0, bars = 0;
    for (int frame = 0; frame < 300; ++frame)
    {
        const double previous = host.ppq;
        host.ppq += 2.0 * kFrame;
        rig.step(host);
        const Features& f = *rig.features;
        const bool beat = std::floor(host.ppq) > std::floor(previous);
        const bool bar = std::floor(host.ppq / 4.0) > std::floor(previous / 4.0);
        EXPECT_EQ(f.beatTick, beat) << "ppq " << host.ppq;
        EXPECT_EQ(f.barTick, bar) << "ppq " << host.ppq;
        EXPECT_NEAR(f.beatPhase, fractionOf(host.ppq), 1e-5) << "ppq " << host.ppq;
        EXPECT_NEAR(f.barPhase, fractionOf(host.ppq / 4.0), 1e-5) << "ppq " << host.ppq;
        beats += f.beatTick;
        bars += f.barTick;
    }
    EXPECT_EQ(beats, 10); // ppq 2.5 to 12.5
    EXPECT_EQ(bars, 3);   // crossing 4, 8 and 12
}

TEST(FeaturesBeatClock, RunsFreeFromWhereItWasWithoutAPlayingHostTempo)
{
    struct Case
    {
        const char* name;
        Transport transport;
        double expectedBpm;
    };
    const Case cases[] = {
        { "no host tempo", { 90.0, 500.25, true, false }, 120.0 },
        { "host stopped", { 90.0, 500.25, false, true }, 90.0 },
    };
    for (const auto& c : cases)
    {
        Rig rig(48000.0);
        rig.step({ 120.0, 3.5, true, true }); // the host leaves the clock at beat 3.5
        double position = 3.5;
        int beats = 0, bars = 0;
        for (int frame = 0; frame < 240; ++frame)
        {
            const double previous = position;
            rig.step(c.transport);
            position += c.expectedBpm * rig.features->dt / 60.0;
            const Features& f = *rig.features;
            EXPECT_FLOAT_EQ(f.bpm, static_cast<float>(c.expectedBpm)) << c.name;
            EXPECT_NEAR(f.beatPhase, fractionOf(position), 1e-5) << c.name << " frame " << frame;
            EXPECT_NEAR(f.barPhase, fractionOf(position / 4.0), 1e-5)
                << c.name << " frame " << frame;
            EXPECT_EQ(f.beatTick, std::floor(position) > std::floor(previous))
                << c.name << " frame " << frame;
            beats += f.beatTick;
            bars += f.barTick;
        }
        // 4 s from beat 3.5: to 11.5 at 120 BPM, to 9.5 at 90; bar lines at 4 and 8 either way.
        EXPECT_EQ(beats, c.expectedBpm == 120.0 ? 8 : 6) << c.name;
        EXPECT_EQ(bars, 2) << c.name;
    }
}

TEST(FeaturesBeatClock, PreRollKeepsBothPhasesAtZero)
{
    Rig rig(48000.0);
    Transport host { 120.0, -4.0, true, true };
    for (; host.ppq < 0.0; host.ppq += 2.0 * kFrame)
    {
        rig.step(host);
        const Features& f = *rig.features;
        EXPECT_EQ(f.beatPhase, 0.0f) << "ppq " << host.ppq;
        EXPECT_EQ(f.barPhase, 0.0f) << "ppq " << host.ppq;
        EXPECT_FALSE(f.beatTick) << "ppq " << host.ppq;
        EXPECT_FALSE(f.barTick) << "ppq " << host.ppq;
    }
}

// Sample rate -------------------------------------------------------------------------------------

TEST(FeaturesRate, AnalyzerRateChangeOverOneHertzRebuildsOnTheNextUpdate)
{
    Rig rig(48000.0);
    const Stereo quiet = noise(48000.0, 0.1, 0.01, 5);
    rig.push(quiet);
    rig.step();
    rig.push(quiet);
    rig.step();
    ASSERT_EQ(rig.features->newSamples, static_cast<int>(quiet.size()));

    rig.analyzer->prepare(48000.8); // within 1 Hz: same tables, reading continues
    rig.push(quiet);
    rig.step();
    EXPECT_EQ(rig.features->sampleRate, 48000.0);
    EXPECT_EQ(rig.features->newSamples, static_cast<int>(quiet.size()));

    // A 44.1 kHz sine at band 60's centre only peaks there with tables built for 44.1 kHz.
    rig.analyzer->prepare(44100.0);
    rig.push(sineSegments(44100.0, 20.0 * std::pow(1000.0, 60.5 / 96.0), { { -40.0, 0.5 } }));
    rig.step();
    EXPECT_EQ(rig.features->sampleRate, 44100.0);
    EXPECT_EQ(rig.features->newSamples, 0); // the rebuild forgets the read position
    EXPECT_EQ(largestIndex(rig.features->bandRaw), 60);
}
