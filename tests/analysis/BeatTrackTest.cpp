// The live beat clock on drums of known beats: it locks, keeps in step through a tempo change,
// holds through a break, never jumps, and never locks on noise.
#include "BeatTrack.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lirn;

TEST(LiveBeatClock, LocksToABeatHoldsThroughABreakAndRunsFreeOnNoise)
{
    constexpr double kRate = 48000.0, kSeconds = 40.0, kFrame = 1.0 / 60.0;
    constexpr double kLockBy = 12.0; // the tracker's confidence grows over its first seconds
    // The tracker's beats come a little early on these drums, and the clock takes each error
    // out over a few frames.
    constexpr double kPhaseSeconds = 0.12;
    struct Case
    {
        const char* name;
        double bpmFrom, bpmTo, breakFrom, breakTo;
        bool inStep; // after a break the tracker may come back on the off-beat
    };
    const Case cases[] = {
        { "steady", 128.0, 128.0, 0.0, 0.0, true },
        { "speeding", 120.0, 128.0, 0.0, 0.0, true },
        { "break", 120.0, 120.0, 20.0, 28.0, false },
        { "noise", 0.0, 0.0, 0.0, 0.0, false },
    };
    for (const auto& c : cases)
    {
        const bool beat = c.bpmFrom > 0.0;
        const auto truth =
            beat ? test::beatTimes(kSeconds, c.bpmFrom, c.bpmTo) : std::vector<double> {};
        const auto audio =
            beat ? test::drums(kRate, kSeconds, truth, 0.5, c.breakFrom, c.breakTo)
                 : test::lowPassed(test::noise(kRate, kSeconds, 0.5, 5), kRate, 2000.0);
        LiveBeatClock clock;
        clock.prepare(kRate);
        double position = 0.0;
        size_t fed = 0, next = 0;
        bool everLocked = false;
        for (double t = kFrame; t < kSeconds; t += kFrame)
        {
            for (; fed < static_cast<size_t>(t * kRate); ++fed)
                clock.push(0.5f * (audio.L[fed] + audio.R[fed]));
            const double before = position;
            position = clock.advance(position, kFrame);
            everLocked = everLocked || clock.locked();
            // Never a jump: each frame moves on by the tempo's step, give or take a little.
            const double step = (position - before) / (clock.bpm() * kFrame / 60.0);
            ASSERT_GT(step, 0.7) << c.name << " at " << t;
            ASSERT_LT(step, 1.3) << c.name << " at " << t;
            if (! beat || t < kLockBy)
                continue;
            EXPECT_TRUE(clock.locked()) << c.name << " at " << t;
            // At each true beat the clock stands on a whole beat.
            for (; next < truth.size() && truth[next] <= t; ++next)
                if (truth[next] > t - kFrame && (c.inStep || truth[next] < c.breakFrom))
                {
                    const double at = position - (t - truth[next]) * clock.bpm() / 60.0;
                    EXPECT_LT(std::abs(at - std::round(at)) * 60.0 / clock.bpm(), kPhaseSeconds)
                        << c.name << " at " << truth[next];
                }
        }
        EXPECT_EQ(everLocked, beat) << c.name;
        if (! beat)
        {
            EXPECT_NEAR(clock.bpm(), 120.0, 1e-9) << c.name;
        }
    }
}
