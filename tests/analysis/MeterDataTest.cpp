#include "Analyzer.h"
#include "FileAnalysis.h"
#include "LoudnessSet.h"
#include "MeterUpdate.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace lirn;
using namespace lirn::test;

namespace
{
FileAnalysis measureSegments(const std::vector<std::pair<double, double>>& segments,
                             double rate = 48000.0)
{
    const Stereo s = sineSegments(rate, 1000.0, segments);
    ProgrammeMeter meter(rate, 2);
    meter.add(s.L.data(), s.R.data(), static_cast<int>(s.size()));
    return meter.finish();
}

// Drives the update directly from the analyzer's outputs, one frame at a time.
struct Frames
{
    std::unique_ptr<Analyzer> analyzer = std::make_unique<Analyzer>();
    MeterData meters;
    std::atomic<bool> resetRequest { false };

    void step(double dt) { updateMeterData(meters, *analyzer, HostInfo {}, 0, resetRequest, dt); }

    void setPeakL(float linear)
    {
        analyzer->callPeakL.store(linear);
        analyzer->blockPeakL.store(linear);
    }

    // Writes an event into the history ring as the audio thread would.
    void push(const HistEvent& e)
    {
        const int w = analyzer->histWrite.load();
        analyzer->hist[w] = e;
        analyzer->histWrite.store((w + 1) % Analyzer::kHistSize);
    }
};

HistEvent event(float momentary, float shortTerm)
{
    HistEvent e;
    e.momentary = momentary;
    e.shortTerm = shortTerm;
    return e;
}
} // namespace

// EBU Tech 3341 cases 1 and 2 and a relative-gate case: 1 kHz stereo tones.
TEST(MeterData, IntegratedLoudnessIsGated)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<double, double>> segments;
    };
    const Case cases[] = {
        { "steady with quiet edges", { { -36, 10 }, { -23, 60 }, { -36, 10 } } },
        { "absolute gate", { { -72, 10 }, { -36, 10 }, { -23, 60 }, { -36, 10 }, { -72, 10 } } },
        { "relative gate", { { -26, 20 }, { -20, 20.1 }, { -26, 20 } } },
    };
    for (const auto& c : cases)
    {
        const auto r = measureSegments(c.segments);
        EXPECT_NEAR(r.integratedLufs, -23.0, 0.1) << c.what;
        EXPECT_NEAR(r.plrDb, r.truePeakMaxDbtp - r.integratedLufs, 1e-4) << c.what;
    }
}

// EBU Tech 3342 cases: 20 s segments of a 1 kHz stereo tone.
TEST(MeterData, LoudnessRange)
{
    struct Case
    {
        std::vector<double> levels;
        double expected;
    };
    const Case cases[] = { { { -20, -30 }, 10 },
                           { { -20, -15 }, 5 },
                           { { -40, -20 }, 20 },
                           { { -50, -35, -20, -35, -50 }, 15 } };
    for (const auto& c : cases)
    {
        std::vector<std::pair<double, double>> segments;
        for (double level : c.levels)
            segments.push_back({ level, 20.0 });
        const auto r = measureSegments(segments);
        EXPECT_NEAR(r.lraLu, c.expected, 1.0);
        std::printf("LRA case %g LU: measured %.3f LU, error %+.3f LU\n", c.expected, r.lraLu,
                    r.lraLu - c.expected);
    }
}

// A loud first second: the partial windows of the first 3 s read it at up to -10, while the
// first whole window averages it with two quiet seconds.
TEST(MeterData, ShortTermMaximumAndRangeTakeOnlyWholeWindows)
{
    const double wholeWindow =
        10.0 * std::log10((std::pow(10.0, -1.0) + 2 * std::pow(10.0, -3.0)) / 3);
    const auto file = measureSegments({ { -10, 1 }, { -30, 7 } });
    EXPECT_NEAR(file.shortTermMaxLufs, wholeWindow, 0.2);

    // The same after a reset of the analyzer alone, which restarts its windows.
    Frames f;
    const Stereo quiet = sineSegments(48000.0, 1000.0, { { -30, 5 } });
    const Stereo loudFirst = sineSegments(48000.0, 1000.0, { { -10, 1 }, { -30, 4 } });
    f.analyzer->prepare(48000.0);
    f.analyzer->process(quiet.L.data(), quiet.R.data(), static_cast<int>(quiet.size()));
    f.step(0.1);
    EXPECT_EQ(f.meters.lraValues.size(), 50 - 29);
    f.analyzer->resetRequest.store(true);
    f.analyzer->process(loudFirst.L.data(), loudFirst.R.data(), static_cast<int>(loudFirst.size()));
    f.step(0.1);
    EXPECT_NEAR(f.meters.shortTermMax, wholeWindow, 0.2);
    EXPECT_EQ(f.meters.lraValues.size(), 2 * (50 - 29)) << "each start leaves out 29 windows";
}

TEST(MeterData, QuantilesInterpolateAndGatesApply)
{
    const auto range = [](std::vector<float> values)
    {
        LoudnessSet set;
        double sum = 0.0;
        for (float v : values)
        {
            set.insert(v, std::pow(10.0, v / 10.0));
            sum += std::pow(10.0, v / 10.0);
        }
        return loudnessRange(set, sum);
    };
    // 11 values -30..-20 LUFS: the 10 % quantile is -29, the 95 % quantile -20.5.
    std::vector<float> values;
    for (int i = 0; i <= 10; ++i)
        values.push_back(-30.0f + static_cast<float>(i));
    EXPECT_NEAR(range(values), 8.5f, 1e-4f);
    // The relative gate (20 LU under the mean power) drops the quiet tail: -60 goes.
    EXPECT_NEAR(range({ -60.0f, -25.0f, -24.0f, -23.0f }), 1.7f, 1e-4f);
    EXPECT_EQ(range({ -60.0f, -20.0f }), 0.0f); // one value passes the gate
    EXPECT_EQ(range({ -20.0f }), 0.0f);
    EXPECT_EQ(integratedLoudness(LoudnessSet {}, 0.0, 0), -120.0f);
}

// The binned values give within a hundredth of a LU what a pass over every value gives, event by
// event, over values that cluster, repeat and cross both gates: integrated loudness from the
// momentary values, the loudness range from the short-term ones.
TEST(MeterData, GatedMeasuresAreWithinAHundredthOfThePassOverEveryValue)
{
    // Every value so far and its power, as the audio gave them.
    std::vector<float> values;
    std::vector<double> powers;
    const auto rescanIntegrated = [&]
    {
        double gateSum = 0.0;
        int64_t gateCount = 0;
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] > -70.0f)
            {
                gateSum += powers[i];
                ++gateCount;
            }
        const double mean = gateSum / static_cast<double>(gateCount);
        const double relativeGate = mean <= 1e-24 ? -130.0 : 10.0 * std::log10(mean) - 10.0;
        double sum = 0.0;
        int64_t n = 0;
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] > -70.0f && values[i] > relativeGate)
            {
                sum += powers[i];
                ++n;
            }
        return n == 0 ? -120.0 : 10.0 * std::log10(sum / static_cast<double>(n));
    };
    const auto rescanRange = [&]
    {
        std::vector<float> kept;
        double sum = 0.0;
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] > -70.0f)
            {
                kept.push_back(values[i]);
                sum += powers[i];
            }
        const double relativeGate =
            10.0 * std::log10(sum / static_cast<double>(kept.size())) - 20.0;
        kept.erase(
            std::remove_if(kept.begin(), kept.end(), [&](float v) { return v <= relativeGate; }),
            kept.end());
        if (kept.size() < 2)
            return 0.0;
        std::sort(kept.begin(), kept.end());
        const auto quantile = [&](double q)
        {
            const double position = static_cast<double>(kept.size() - 1) * q;
            const auto i = static_cast<size_t>(position);
            if (i + 1 >= kept.size())
                return static_cast<double>(kept[i]);
            return kept[i] + (kept[i + 1] - kept[i]) * (position - static_cast<double>(i));
        };
        return quantile(0.95) - quantile(0.10);
    };
    Frames f;
    juce::Random random(9);
    for (int i = 0; i < 20000; ++i)
    {
        // A steady level, quiet passages near the relative gate, repeats and silence.
        const int kind = random.nextInt(10);
        const float v = kind < 5   ? -23.0f + 0.01f * static_cast<float>(random.nextInt(50))
                        : kind < 8 ? -35.0f + 6.0f * random.nextFloat()
                        : kind < 9 ? -23.0f
                                   : -75.0f + 10.0f * random.nextFloat();
        f.push(event(v, v));
        values.push_back(v);
        powers.push_back(std::pow(10.0, v / 10.0));
        if (i % 7 == 0)
        {
            f.step(0.1);
            if (f.meters.gateCount > 0)
            {
                ASSERT_NEAR(f.meters.integrated, rescanIntegrated(), 0.01) << "event " << i;
            }
            if (i % 10 == 0)
            {
                ASSERT_NEAR(loudnessRangeNow(f.meters), rescanRange(), 0.01) << "event " << i;
            }
        }
    }
}

TEST(MeterData, LevelFallsAndHoldWaitsThenFalls)
{
    Frames f;
    f.setPeakL(1.0f);
    f.step(0.01);
    EXPECT_FLOAT_EQ(f.meters.peakL, 0.0f);
    EXPECT_FLOAT_EQ(f.meters.holdL, 0.0f);
    f.setPeakL(0.0f);
    for (int i = 0; i < 100; ++i) // 1 s of silence
        f.step(0.01);
    EXPECT_NEAR(f.meters.peakL, -26.0f, 0.01f);
    EXPECT_FLOAT_EQ(f.meters.holdL, 0.0f);
    for (int i = 0; i < 150; ++i) // 2.5 s in: the hold has waited
        f.step(0.01);
    EXPECT_NEAR(f.meters.holdL, 0.0f, 0.15f);
    for (int i = 0; i < 100; ++i)
        f.step(0.01);
    EXPECT_NEAR(f.meters.holdL, -14.0f, 0.2f);
    EXPECT_FLOAT_EQ(f.meters.peakR, -120.0f);
    EXPECT_FLOAT_EQ(f.meters.samplePeakMax, 0.0f);
}

TEST(MeterData, HistoryKeepsTheNewestSixThousandEventsInOrder)
{
    Frames f;
    for (int i = 0; i < 6001; ++i)
    {
        f.push(event(-30.0f, static_cast<float>(i)));
        if (i % 1000 == 999)
            f.step(0.1);
    }
    f.step(0.1);
    ASSERT_EQ(f.meters.history.size(), 6000u);
    EXPECT_EQ(f.meters.history.front().shortTerm, 1.0f);
    EXPECT_EQ(f.meters.history.back().shortTerm, 6000.0f);
    EXPECT_EQ(f.meters.eventsTaken, 6001);
}

TEST(MeterData, IntegratedWaitsForLoudBlocksAndLraForLoudShortTerm)
{
    Frames f;
    for (int i = 0; i < 40; ++i)
        f.push(event(i < 3 ? -120.0f : -75.0f, -75.0f));
    f.step(0.1);
    EXPECT_EQ(f.meters.eventsTaken, 40);
    EXPECT_EQ(f.meters.integrated, -120.0f);
    EXPECT_EQ(f.meters.lra, 0.0f);
    EXPECT_EQ(f.meters.plr, 0.0f);
    f.push(event(-20.0f, -20.0f));
    f.step(0.1);
    EXPECT_FLOAT_EQ(f.meters.integrated, -20.0f);
    EXPECT_FLOAT_EQ(f.meters.momentaryMax, -20.0f);
}

TEST(MeterData, ResetsOfBothSidesAndOfTheAnalyzerAlone)
{
    Frames f;
    Stereo s = sineSegments(48000.0, 1000.0, { { -10.0, 5.0 } });
    s.L[10] = 1.0f;
    f.analyzer->prepare(48000.0);
    f.analyzer->process(s.L.data(), s.R.data(), 4800 * 20);
    f.step(0.1);
    ASSERT_GT(f.meters.integrated, -11.0f);
    ASSERT_EQ(f.meters.clipsL, 1);
    const auto historyBefore = f.meters.history.size();

    // The analyzer alone starts over (a file was loaded): what was gathered stays.
    f.analyzer->resetRequest.store(true);
    f.analyzer->process(s.L.data() + 1000, s.R.data() + 1000, 100);
    f.step(0.1);
    EXPECT_GT(f.meters.integrated, -11.0f);
    EXPECT_EQ(f.meters.history.size(), historyBefore);
    EXPECT_GT(f.meters.momentaryMax, -11.0f);
    EXPECT_EQ(f.meters.clipsL, 0);

    // A meter reset clears this record and asks the analyzer to start over too.
    f.resetRequest.store(true);
    f.step(0.1);
    EXPECT_FALSE(f.resetRequest.load());
    EXPECT_TRUE(f.analyzer->resetRequest.load());
    EXPECT_EQ(f.meters.integrated, -120.0f);
    EXPECT_TRUE(f.meters.history.empty());
    EXPECT_EQ(f.meters.eventsTaken, 0);
    EXPECT_EQ(f.meters.elapsed, 0.1);

    // A second meter reset asked for after the analyzer applied the first, but before this
    // record saw it: only what follows the second counts.
    f.step(0.1);
    f.analyzer->process(s.L.data(), s.R.data(), 4800 * 5); // applies the first
    f.resetRequest.store(true);
    f.step(0.1);
    f.analyzer->process(s.L.data(), s.R.data(), 4800 * 3); // applies the second
    f.step(0.1);
    EXPECT_EQ(f.meters.eventsTaken, 3);
    EXPECT_EQ(f.meters.history.size(), 3u);
}
