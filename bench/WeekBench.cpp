// A week on air: a programme whose loudness wanders runs through the analyzer at full speed
// (at 8 kHz, so that a week takes minutes), and the meter data takes its events as the
// processor's timer does. Prints the heap in use and the resident size against the simulated
// time; what the meters keep should stop growing after the first hour. Judges nothing.
// Usage: lirn-bench-week [days] (7 by default).

#include "Analyzer.h"
#include "MeterUpdate.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 8000.0;
constexpr int kBlock = 800; // 100 ms
// The timer's update takes every fifth block's events at once.
constexpr int kBlocksPerUpdate = 5;
constexpr int kNoiseSeconds = 60;

long residentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Reports at 15 and 30 minutes, then at 1, 2, 6 and 12 hours, then every day.
bool reportAt(int64_t block)
{
    constexpr int64_t kMinute = 600;
    for (const int64_t minutes : { 15, 30, 60, 120, 360, 720 })
        if (block == minutes * kMinute)
            return true;
    return block > 0 && block % (1440 * kMinute) == 0;
}
} // namespace

int main(int argc, char** argv)
{
    const int days = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    auto analyzer = std::make_unique<lirn::Analyzer>();
    analyzer->prepare(kRate);
    analyzer->channels.store(2);
    lirn::MeterData meters;
    std::atomic<bool> noReset { false };
    const lirn::HostInfo host;

    // A minute of noise, played at a gain that wanders by up to 1 dB every 100 ms.
    juce::Random random(7);
    std::vector<float> noiseL(static_cast<size_t>(kRate) * kNoiseSeconds), noiseR(noiseL.size());
    for (size_t i = 0; i < noiseL.size(); ++i)
    {
        noiseL[i] = random.nextFloat() - 0.5f;
        noiseR[i] = random.nextFloat() - 0.5f;
    }
    std::vector<float> L(kBlock), R(kBlock);
    double gainDb = -12.0;

    std::printf("%10s %10s %14s %14s %12s %10s\n", "hours", "events", "heap in use KB",
                "resident KB", "integrated", "range");
    const auto start = std::chrono::steady_clock::now();
    const int64_t blocks = int64_t { days } * 24 * 36000;
    for (int64_t b = 1; b <= blocks; ++b)
    {
        gainDb = std::clamp(gainDb + 2.0 * random.nextDouble() - 1.0, -40.0, -3.0);
        const auto gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
        const size_t at = static_cast<size_t>(b % (kNoiseSeconds * 10)) * kBlock;
        for (int i = 0; i < kBlock; ++i)
        {
            L[static_cast<size_t>(i)] = gain * noiseL[at + static_cast<size_t>(i)];
            R[static_cast<size_t>(i)] = gain * noiseR[at + static_cast<size_t>(i)];
        }
        analyzer->process(L.data(), R.data(), kBlock);
        if (b % kBlocksPerUpdate == 0)
            lirn::updateMeterData(meters, *analyzer, host, 0, noReset, 0.1 * kBlocksPerUpdate);
        if (reportAt(b))
        {
            const auto heap = mallinfo2();
            std::printf("%10.2f %10lld %14zu %14ld %12.2f %10.2f\n", b / 36000.0,
                        static_cast<long long>(b), heap.uordblks / 1024, residentKb(),
                        meters.integrated, meters.lra);
            std::fflush(stdout);
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d simulated days in %.0f s\n", days, seconds);
    return 0;
}
