// The analyzer against an independent meter (libebur128) on the same buffers.
#include "ReferenceMeter.h"
#include "Analyzer.h"
#include "Feed.h"
#include "Signals.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using namespace lirn;
using namespace lirn::test;

namespace
{
// Readings from the reference meter for one whole signal: one momentary and one short-term value
// after each full 100 ms block, and a single true-peak figure read once after the last block.
struct Reference
{
    std::vector<double> momentary, shortTerm; // one per 100 ms
    double truePeakDb = -120.0;
};

Reference measure(const Stereo& s, double rate)
{
    // The block is 100 ms rounded to whole samples: 4410 samples at 44.1 kHz, 4800 at 48 kHz and
    // 9600 at 96 kHz.
    const auto block = static_cast<size_t>(std::lround(0.1 * rate));
    ReferenceMeter meter(rate, EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_TRUE_PEAK);
    Reference ref;
    // A trailing part shorter than one block is never fed, so there are floor(size / block)
    // readings. At 48 kHz, 10 500 samples give 2 readings and the last 900 samples are dropped.
    for (size_t i = 0; i + block <= s.size(); i += block)
    {
        meter.add(s.L.data() + i, s.R.data() + i, block);
        ref.momentary.push_back(meter.momentary());
        ref.shortTerm.push_back(meter.shortTerm());
    }
    ref.truePeakDb = meter.truePeakDb();
    return ref;
}

// A signal whose loudness moves: band-limited noise bursts at several levels and a gliding sine.
// (Full-band white noise is left out: near Nyquist any two true-peak interpolators disagree.)
Stereo movingProgramme(double rate)
{
    Stereo s = lowPassed(noise(rate, 2.0, 0.6, 11), rate, 5000.0);
    append(s, lowPassed(noise(rate, 1.5, 0.05, 12), rate, 2000.0));
    Stereo sweep;
    const auto n = static_cast<size_t>(3.0 * rate);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        // The frequency glides exponentially from 40 Hz at the first sample toward 40 × 400 = 16
        // kHz at the end. Halfway through it is 40 × 20 = 800 Hz.
        const double hz = 40.0 * std::pow(400.0, static_cast<double>(i) / static_cast<double>(n));
        // The phase is accumulated rather than computed from i, so the changing frequency never
        // makes the waveform jump.
        phase += 2.0 * 3.14159265358979323846 * hz / rate;
        sweep.L.push_back(static_cast<float>(0.7 * std::sin(phase)));
        // The right channel is quieter and shifted by 0.3 rad, so the two channels never carry the
        // same samples.
        sweep.R.push_back(static_cast<float>(0.5 * std::sin(phase + 0.3)));
    }
    append(s, sweep);
    append(s, lowPassed(noise(rate, 2.0, 2.5, 13), rate, 8000.0));
    return s;
}
} // namespace

// Runs once per sample rate listed in INSTANTIATE_TEST_SUITE_P below.
class AgainstLibebur128 : public ::testing::TestWithParam<double>
{
};

TEST_P(AgainstLibebur128, MomentaryShortTermAndTruePeakAgree)
{
    const double rate = GetParam();
    const Stereo s = movingProgramme(rate);
    const Reference ref = measure(s, rate);
    auto a = std::make_unique<Analyzer>();
    // The analyzer is fed in chunks of 512 samples, which do not line up with the 100 ms blocks.
    // It must still report exactly one event per block.
    const auto events = feed(*a, rate, s, 512).events;
    // ASSERT rather than EXPECT: the loop below indexes both vectors by the same i.
    ASSERT_EQ(events.size(), ref.momentary.size());

    double worstM = 0.0, worstS = 0.0;
    float truePeakMax = -120.0f;
    for (size_t i = 0; i < events.size(); ++i)
    {
        truePeakMax = std::max(truePeakMax, events[i].truePeakDb);
        // The momentary window is 400 ms, four blocks long, so readings are compared only from the
        // fourth block on, when both meters have a full window.
        if (i >= 3)
            worstM = std::max(worstM, std::fabs(events[i].momentary - ref.momentary[i]));
        // Short-term is compared from block 30 on (i = 29), once the 3 s window is full.
        if (i >= 29)
            worstS = std::max(worstS, std::fabs(events[i].shortTerm - ref.shortTerm[i]));
    }
    EXPECT_LE(worstM, 0.05) << "momentary";
    EXPECT_LE(worstS, 0.05) << "short-term";
    EXPECT_NEAR(truePeakMax, ref.truePeakDb, 0.2);
}

// Each instance is named after its rate as an integer, such as "48000".
INSTANTIATE_TEST_SUITE_P(Rates, AgainstLibebur128, ::testing::Values(44100.0, 48000.0, 96000.0),
                         [](const auto& info)
                         { return std::to_string(static_cast<int>(info.param)); });
