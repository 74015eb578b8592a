#include "TruePeak.h"
#include "Analyzer.h"
#include "Feed.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace lirn;
using namespace lirn::test;

namespace
{
float largestTap(const TruePeak& tp, int k)
{
    float m = 0.0f;
    for (int p = 0; p < TruePeak::kPhases; ++p)
        m = std::max(m, std::fabs(tp.coef[k][p]));
    return m;
}
} // namespace

TEST(TruePeak, ConstantInputReadsUnityOnceTheFilterIsFull)
{
    TruePeak tp;
    tp.init();
    float out = 0.0f;
    for (int i = 0; i < 12; ++i)
        out = tp.process(1.0f);
    EXPECT_NEAR(out, 1.0f, 1e-4f);
}

TEST(TruePeak, ImpulseReadsEachTapInTurnAfterReset)
{
    TruePeak tp;
    tp.init();
    for (int i = 0; i < 5; ++i)
        tp.process(0.3f);
    tp.reset();
    // One value per sample; the impulse walks through the taps, nothing earlier leaks in.
    for (int k = 0; k < TruePeak::kTaps; ++k)
        EXPECT_FLOAT_EQ(tp.process(k == 0 ? 1.0f : 0.0f), largestTap(tp, k)) << "tap " << k;
    float centre = 0.0f;
    for (int k = 0; k < TruePeak::kTaps; ++k)
        centre = std::max(centre, largestTap(tp, k));
    EXPECT_NEAR(centre, 0.973f, 0.002f);
    EXPECT_EQ(tp.process(0.0f), 0.0f);
}

// The block form (eight lanes wide where the processor has them) gives exactly what one sample
// at a time gives, NaN included, whatever the run lengths and however they cut the groups.
TEST(TruePeak, BlocksGiveTheValuesOfSingleSamples)
{
    auto x = noise(48000.0, 0.1, 0.9, 7).L;
    x[1000] = std::numeric_limits<float>::quiet_NaN();
    x[2001] = 1e30f;
    TruePeak one, block;
    one.init();
    block.init();
    std::vector<float> peaks(x.size());
    size_t at = 0;
    for (const int run : { 1, 7, 8, 9, 255, 256, 257, 1000, 3 })
    {
        block.process(x.data() + at, run, peaks.data() + at);
        at += static_cast<size_t>(run);
    }
    block.process(x.data() + at, static_cast<int>(x.size() - at), peaks.data() + at);
    for (size_t i = 0; i < x.size(); ++i)
    {
        const float expected = one.process(x[i]);
        ASSERT_TRUE(expected == peaks[i] || (std::isnan(expected) && std::isnan(peaks[i])))
            << "sample " << i << ": " << peaks[i] << " against " << expected;
    }
}

TEST(TruePeak, QuarterRateSineAt45DegreesReadsAboveItsSamples)
{
    TruePeak tp;
    tp.init();
    const auto x = sine(48000.0, 12000.0, 1.0, 0.01, 45.0);
    float peak = 0.0f;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const float t = tp.process(x[i]);
        if (i >= 48) // past the ringing of the abrupt start
            peak = std::max(peak, t);
    }
    EXPECT_NEAR(peak, 0.98f, 0.01f);
    EXPECT_NEAR(20.0f * std::log10(peak / 0.7071f), 2.8f, 0.1f);
}

// EBU Tech 3341 true-peak cases, measured through the analyzer at 48 kHz. The first 100 ms block
// is left out: the tones start abruptly and the interpolator rings on that step.
struct TruePeakCase
{
    double divisor, phaseDegrees, amplitude, expectedDbtp;
};

class TruePeakTech3341 : public ::testing::TestWithParam<TruePeakCase>
{
};

TEST_P(TruePeakTech3341, ReadsWithinTolerance)
{
    const auto c = GetParam();
    Stereo s;
    s.L = sine(48000.0, 48000.0 / c.divisor, c.amplitude, 1.0, c.phaseDegrees);
    s.R = s.L;
    Analyzer a;
    const auto events = feed(a, 48000.0, s, 512).events;
    float maxDb = -120.0f;
    for (size_t i = 1; i < events.size(); ++i)
        maxDb = std::max(maxDb, events[i].truePeakDb);
    EXPECT_LE(maxDb, c.expectedDbtp + 0.2);
    EXPECT_GE(maxDb, c.expectedDbtp - 0.4);
}

INSTANTIATE_TEST_SUITE_P(Cases, TruePeakTech3341,
                         ::testing::Values(TruePeakCase { 4.0, 0.0, 0.5, -6.0 },
                                           TruePeakCase { 4.0, 45.0, 0.5, -6.0 },
                                           TruePeakCase { 6.0, 60.0, 0.5, -6.0 },
                                           TruePeakCase { 8.0, 67.5, 0.5, -6.0 },
                                           TruePeakCase { 4.0, 45.0, 1.41, 3.0 }));
