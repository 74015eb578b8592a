/*
 * Tests the Analyzer through feed and drain: steady and alternating sine levels, the calibration
 * point, silence, correlation and balance, clip and true-peak over counts, independence from block
 * size, the sample rings, history overflow and reset requests. As the counts show, feed returns
 * one event per 100 ms block at the prepared rate. Each test builds its own analyzer on the heap.
 */
#include "Analyzer.h"
#include "Feed.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using namespace lirn;
using namespace lirn::test;

namespace
{
// The analyzer holds its rings and history by value: keep it off the stack.
std::unique_ptr<Analyzer> makeAnalyzer()
{
    return std::make_unique<Analyzer>();
}

Stereo stereoSine(double rate, double hz, double dbfs, double seconds)
{
    return sineSegments(rate, hz, { { dbfs, seconds } });
}

// Repeats the pattern `times` times, all at 1000 Hz.
Stereo repeated(double rate, const std::vector<std::pair<double, double>>& pattern, int times)
{
    std::vector<std::pair<double, double>> all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), pattern.begin(), pattern.end());
    return sineSegments(rate, 1000.0, all);
}
} // namespace

// Steady 1 kHz stereo sines: momentary and short-term read the level at 44.1, 48 and 96 kHz.
struct SteadyCase
{
    double rate, dbfs;
};

class AnalyzerSteadyLoudness : public ::testing::TestWithParam<SteadyCase>
{
};

TEST_P(AnalyzerSteadyLoudness, MomentaryAndShortTermReadTheLevel)
{
    const auto c = GetParam();
    auto a = makeAnalyzer();
    const auto events = feed(*a, c.rate, stereoSine(c.rate, 1000.0, c.dbfs, 5.0), 512).events;
    // Five seconds of 100 ms blocks makes 50 events.
    ASSERT_EQ(events.size(), 50u);
    // From the fourth event on, the 400 ms momentary window is full. Short-term fills its 3 s
    // window from the thirtieth event on.
    for (size_t i = 3; i < events.size(); ++i)
        EXPECT_NEAR(events[i].momentary, c.dbfs, 0.1) << "block " << i;
    for (size_t i = 29; i < events.size(); ++i)
        EXPECT_NEAR(events[i].shortTerm, c.dbfs, 0.1) << "block " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Rates, AnalyzerSteadyLoudness,
    ::testing::Values(SteadyCase { 44100.0, -23.0 }, SteadyCase { 44100.0, -33.0 },
                      SteadyCase { 48000.0, -23.0 }, SteadyCase { 48000.0, -33.0 },
                      SteadyCase { 96000.0, -23.0 }, SteadyCase { 96000.0, -33.0 }));

// EBU Tech 3341 cases 3 and 4: alternating levels whose window always holds one whole period.
class AnalyzerAlternatingLoudness : public ::testing::TestWithParam<double>
{
};

TEST_P(AnalyzerAlternatingLoudness, ShortTermOfThreeSecondPattern)
{
    const double rate = GetParam();
    auto a = makeAnalyzer();
    // Each period is 1.34 + 1.66 = 3 s. Its mean power is (0.01 × 1.34 + 0.001 × 1.66) / 3, about
    // 0.00502, which is -23.0 dB. Five periods make 150 events.
    const auto events =
        feed(*a, rate, repeated(rate, { { -20.0, 1.34 }, { -30.0, 1.66 } }, 5), 1000).events;
    ASSERT_EQ(events.size(), 150u);
    for (size_t i = 29; i < events.size(); ++i)
        EXPECT_NEAR(events[i].shortTerm, -23.0, 0.1) << "block " << i;
}

TEST_P(AnalyzerAlternatingLoudness, MomentaryOfFourHundredMillisecondPattern)
{
    const double rate = GetParam();
    auto a = makeAnalyzer();
    const auto events =
        feed(*a, rate, repeated(rate, { { -20.0, 0.18 }, { -30.0, 0.22 } }, 25), 1000).events;
    ASSERT_EQ(events.size(), 100u);
    for (size_t i = 3; i < events.size(); ++i)
        EXPECT_NEAR(events[i].momentary, -23.0, 0.1) << "block " << i;
}

INSTANTIATE_TEST_SUITE_P(Rates, AnalyzerAlternatingLoudness,
                         ::testing::Values(44100.0, 48000.0, 96000.0));

TEST(Analyzer, FullScaleSineInOneChannelIsTheCalibrationPoint)
{
    Stereo s;
    s.L = sine(48000.0, 997.0, 1.0, 1.0);
    // A full-scale sine in L only: momentary should read -3.01. Balance should sit fully at L, R's
    // level at its -120 floor, and correlation at 0 with one channel silent.
    s.R.assign(s.L.size(), 0.0f);
    auto a = makeAnalyzer();
    const auto events = feed(*a, 48000.0, s, 480).events;
    ASSERT_EQ(events.size(), 10u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(events[i].momentary, -120.0f);
    for (size_t i = 3; i < events.size(); ++i)
        EXPECT_NEAR(events[i].momentary, -3.01, 0.05);
    EXPECT_NEAR(a->balance.load(), -1.0f, 1e-6f);
    EXPECT_EQ(a->rmsRDb.load(), -120.0f);
    EXPECT_EQ(a->correlation.load(), 0.0f);
}

TEST(Analyzer, SilenceReadsItsOwnValues)
{
    Stereo s;
    s.L.assign(48000, 0.0f);
    s.R = s.L;
    auto a = makeAnalyzer();
    const auto events = feed(*a, 48000.0, s, 512).events;
    ASSERT_EQ(events.size(), 10u);
    EXPECT_EQ(events[2].momentary, -120.0f);
    EXPECT_EQ(events[2].shortTerm, -120.0f);
    EXPECT_FLOAT_EQ(events[3].momentary, -120.691f);
    EXPECT_FLOAT_EQ(a->shortTerm.load(), -120.691f);
    EXPECT_EQ(a->rmsLDb.load(), -120.0f);
    EXPECT_EQ(a->correlation.load(), 0.0f);
    EXPECT_EQ(a->balance.load(), 0.0f);
    EXPECT_EQ(events.back().truePeakDb, -120.0f);
    EXPECT_EQ(events.back().psr, 0.0f);
}

// Correlation and balance over 300 ms for the three stereo relations that matter.
TEST(Analyzer, CorrelationAndBalance)
{
    struct Case
    {
        float rGain;
        float correlation, balance;
    };
    // R is L times rGain: in phase, inverted, and at half level. The expected balance of -0.6
    // equals (0.5² - 1) / (0.5² + 1).
    for (const Case c :
         { Case { 1.0f, 1.0f, 0.0f }, Case { -1.0f, -1.0f, 0.0f }, Case { 0.5f, 1.0f, -0.6f } })
    {
        Stereo s;
        s.L = sine(48000.0, 440.0, 0.5, 1.0);
        for (float v : s.L)
            s.R.push_back(c.rGain * v);
        auto a = makeAnalyzer();
        const auto events = feed(*a, 48000.0, s, 512).events;
        EXPECT_NEAR(a->correlation.load(), c.correlation, 1e-4f) << c.rGain;
        EXPECT_NEAR(events.back().correlation, c.correlation, 1e-4f) << c.rGain;
        EXPECT_NEAR(a->balance.load(), c.balance, 1e-4f) << c.rGain;
    }
}

TEST(Analyzer, ClipsCountFullScaleSamplesAndOversCountOnlyAboveFullScale)
{
    auto a = makeAnalyzer();
    Stereo s;
    s.L.assign(4800, 0.0f);
    s.R.assign(4800, 0.0f);
    s.L[100] = 1.0f;  // a clip whose true peak stays below 1.0
    s.R[200] = -1.0f; // negative full scale clips too
    s.R[300] = 0.999f;
    s.L[400] = 32767.0f / 32768.0f; // a 16-bit file's +32767 clips as its -32768 does
    s.L[500] = std::numeric_limits<float>::quiet_NaN(); // measured as 0: no clip, no peak
    s.R[600] = std::numeric_limits<float>::infinity();
    feed(*a, 48000.0, s, 512);
    // L clips at samples 100 and 400, and R at 200. 0.999 does not clip, and the NaN and infinity
    // count as bad samples instead.
    EXPECT_EQ(a->clipsL.load(), 2);
    EXPECT_EQ(a->clipsR.load(), 1);
    EXPECT_EQ(a->truePeakOvers.load(), 0);
    EXPECT_EQ(a->badSamples.load(), 2);
    EXPECT_EQ(a->ringL[500], 0.0f);
    EXPECT_EQ(a->ringR[600], 0.0f);

    // Samples at +-0.997 with true peaks of +3 dBTP: no clips, overs on both channels.
    Stereo hot;
    // At 12 kHz each cycle is four samples. At 45° they land at ±1.41 × sin 45°, about ±0.997,
    // while the peak between them stays 1.41, about +3 dBTP.
    hot.L = sine(48000.0, 12000.0, 1.41, 0.1, 45.0);
    hot.R = hot.L;
    feed(*a, 48000.0, hot, 512);
    EXPECT_EQ(a->clipsL.load() + a->clipsR.load(), 0);
    EXPECT_GT(a->truePeakOvers.load(), 2000);
    EXPECT_LE(a->truePeakOvers.load(), 4800);
}

// The block size of the host must not change any measurement.
TEST(Analyzer, HostBlockSizeDoesNotChangeResults)
{
    auto s = noise(48000.0, 2.0, 0.4, 7);
    append(s, stereoSine(48000.0, 3000.0, -6.0, 1.0));
    auto reference = makeAnalyzer();
    // Three seconds gives 30 events. The runs below must match these byte for byte.
    const auto expected = feed(*reference, 48000.0, s, 4096).events;
    ASSERT_EQ(expected.size(), 30u);
    // Sizes of one sample, an odd size, a block's size, one sample more than a 4800-sample block,
    // and more than four blocks in one call.
    for (int blockSize : { 1, 7, 512, 4801, 20000 })
    {
        auto a = makeAnalyzer();
        const auto events = feed(*a, 48000.0, s, blockSize).events;
        ASSERT_EQ(events.size(), expected.size()) << blockSize;
        EXPECT_EQ(std::memcmp(events.data(), expected.data(), sizeof(HistEvent) * events.size()), 0)
            << blockSize;
        EXPECT_EQ(a->truePeakOvers.load(), reference->truePeakOvers.load());
        EXPECT_EQ(a->samplesSeen.load(), static_cast<int64_t>(s.size()));
    }
}

TEST(Analyzer, PrepareSetsTheBlockLengthForTheRate)
{
    auto a = makeAnalyzer();
    // 4409 is one less than the 4410-sample block at 44.1 kHz, so block edges drift across call
    // boundaries.
    const auto events = feed(*a, 44100.0, stereoSine(44100.0, 1000.0, -23.0, 1.0), 4409).events;
    EXPECT_EQ(events.size(), 10u);
    EXPECT_EQ(a->sampleRate.load(), 44100.0);
    EXPECT_NEAR(events.back().momentary, -23.0, 0.1);
}

TEST(Analyzer, RingsHoldTheNewestSamples)
{
    auto a = makeAnalyzer();
    const auto s = noise(48000.0, 2.0, 0.5, 3); // longer than the ring
    feed(*a, 48000.0, s, 1000);
    const int64_t w = a->writePos.load();
    ASSERT_EQ(w, static_cast<int64_t>(s.size()));
    // writePos counts every sample written, and masking it gives the ring slot. The check samples
    // the whole ring in steps of 997.
    for (int64_t back = 1; back <= Analyzer::kRingSize; back += 997)
    {
        const auto at = static_cast<size_t>((w - back) & Analyzer::kRingMask);
        EXPECT_EQ(a->ringL[at], s.L[static_cast<size_t>(w - back)]);
        EXPECT_EQ(a->ringR[at], s.R[static_cast<size_t>(w - back)]);
    }
    // A single call longer than the ring keeps only its newest samples.
    const auto big = noise(48000.0, 1.5, 0.5, 4);
    a->process(big.L.data(), big.R.data(), static_cast<int>(big.size()));
    const int64_t w2 = a->writePos.load();
    EXPECT_EQ(a->ringL[static_cast<size_t>((w2 - 1) & Analyzer::kRingMask)], big.L.back());
    // The oldest sample kept from `big` lies kRingSize samples before its end.
    EXPECT_EQ(a->ringR[static_cast<size_t>((w2 - Analyzer::kRingSize) & Analyzer::kRingMask)],
              big.R[big.size() - Analyzer::kRingSize]);
}

TEST(Analyzer, HistoryRingDropsNewEventsWhenNobodyReads)
{
    auto a = makeAnalyzer();
    // 3000 blocks of 100 samples, but only 2047 events are kept. Later ones are dropped rather
    // than overwriting unread ones.
    a->prepare(1000.0); // 100-sample blocks keep this quick
    std::vector<float> x(100 * 3000, 0.25f);
    a->process(x.data(), x.data(), static_cast<int>(x.size()));
    std::vector<HistEvent> events;
    drain(*a, events);
    EXPECT_EQ(events.size(), 2047u);

    // After draining there is room again: 500 samples are five new events.
    a->process(x.data(), x.data(), 500);
    events.clear();
    drain(*a, events);
    EXPECT_EQ(events.size(), 5u);
}

TEST(Analyzer, ResetRequestStartsOverOnTheNextCall)
{
    auto a = makeAnalyzer();
    Stereo s = stereoSine(48000.0, 1000.0, 0.0, 1.0);
    // A 0 dBFS sine with sample 10 forced to 1.0, so at least one clip is counted.
    s.L[10] = 1.0f;
    a->prepare(48000.0);
    a->process(s.L.data(), s.R.data(), static_cast<int>(s.size()));
    ASSERT_GT(a->clipsL.load(), 0);
    ASSERT_NE(a->histWrite.load(), a->histRead.load());

    a->resetRequest.store(true);
    std::vector<float> quiet(100, 0.0f);
    // The request takes effect on this call, so only its 100 samples are seen afterwards.
    a->process(quiet.data(), quiet.data(), 100);
    EXPECT_FALSE(a->resetRequest.load());
    EXPECT_EQ(a->clipsL.load(), 0);
    EXPECT_EQ(a->samplesSeen.load(), 100);
    EXPECT_EQ(a->momentary.load(), -120.0f);
    // Unread events are marked for the reader to discard; only the reader moves its index.
    EXPECT_EQ(a->resetsApplied.load(), 1u);
    EXPECT_EQ(a->histResetMark.load(), a->histWrite.load());
    EXPECT_NE(a->histWrite.load(), a->histRead.load());
}
