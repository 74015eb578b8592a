// Cost of one meter-data update per 60 fps frame once an hour, then a day, of history has been
// gathered: every sixth frame drains one 100 ms event (integrated loudness over every value so
// far), every sixtieth also computes the loudness range. A day should cost what an hour does.
// Prints the mean and the slowest frame; judges nothing.

#include "Analyzer.h"
#include "MeterUpdate.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace
{
constexpr int kHourOfEvents = 36000;
constexpr int kDayOfEvents = 24 * kHourOfEvents;
constexpr int kFrames = 600; // 10 s at 60 fps
constexpr double kFrameTime = 1.0 / 60.0;

void pushEvent(lirn::Analyzer& a, juce::Random& random)
{
    lirn::HistEvent e;
    e.momentary = -30.0f + 20.0f * random.nextFloat();
    e.shortTerm = -25.0f + 10.0f * random.nextFloat();
    e.truePeakDb = -3.0f * random.nextFloat();
    const int w = a.histWrite.load();
    a.hist[w] = e;
    a.histWrite.store((w + 1) % lirn::Analyzer::kHistSize);
}

// Gathers events up to `events` in all, then times kFrames frames.
void gatherAndTime(lirn::Analyzer& analyzer, lirn::MeterData& meters, juce::Random& random,
                   int events, const char* after)
{
    std::atomic<bool> noReset { false };
    const lirn::HostInfo host;
    for (auto i = static_cast<int>(meters.eventsTaken); i < events; ++i)
    {
        pushEvent(analyzer, random);
        if (i % 1000 == 999)
            lirn::updateMeterData(meters, analyzer, host, 0, noReset, 0.1);
    }
    lirn::updateMeterData(meters, analyzer, host, 0, noReset, 0.1);

    double total = 0.0, slowest = 0.0;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        if (frame % 6 == 0)
            pushEvent(analyzer, random);
        const auto start = std::chrono::steady_clock::now();
        lirn::updateMeterData(meters, analyzer, host, 0, noReset, kFrameTime);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        total += us;
        slowest = std::max(slowest, us);
    }
    std::printf("meter data after %s: %.1f us per frame on average, slowest frame %.1f us "
                "(%lld events)\n",
                after, total / kFrames, slowest, static_cast<long long>(meters.eventsTaken));
}
} // namespace

int main()
{
    auto analyzer = std::make_unique<lirn::Analyzer>();
    auto meters = std::make_unique<lirn::MeterData>();
    juce::Random random(3);
    gatherAndTime(*analyzer, *meters, random, kHourOfEvents, "one hour");
    gatherAndTime(*analyzer, *meters, random, kDayOfEvents, "one day");
    return 0;
}
