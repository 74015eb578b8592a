#include "MeterUpdate.h"

#include "LoudnessTargets.h"

#include <algorithm>
#include <cmath>

namespace lirn
{
namespace
{
constexpr double kHoldSeconds = 2.5;
constexpr float kLevelFall = 26.0f; // dB per second
constexpr float kHoldFall = 14.0f;  // dB per second after the hold time
constexpr float kDcSeconds = 10.0f; // time constant of the DC offset

float dB(float x)
{
    return x > 1e-12f ? 20.0f * std::log10(x) : kSilentDb;
}

float smoothing(float k, float d)
{
    return std::min(k * d, 1.0f);
}

/** A level that jumps up and falls at a fixed rate, with a hold that waits, then falls. */
void peakBallistics(float v, float& level, float& hold, double& holdTime, float d, double dt)
{
    level = v >= level ? v : std::max(level - kLevelFall * d, v);
    if (v >= hold)
    {
        hold = v;
        holdTime = 0.0;
        return;
    }
    holdTime += dt;
    if (holdTime > kHoldSeconds)
        hold = std::max(hold - kHoldFall * d, v);
}

double power(float lufs)
{
    return std::pow(10.0, lufs / 10.0);
}

void addEvent(MeterData& m, const HistEvent& e)
{
    if (m.history.size() >= MeterData::kHistoryLength)
        m.history.erase(m.history.begin());
    m.history.push_back(e);

    ++m.eventsTaken;
    const float M = e.momentary;
    if (M > kUnmeasuredDb)
    {
        if (M > -70.0f)
        {
            const double p = power(M);
            m.gatedMomentary.insert(M, p);
            m.gateSum += p;
            ++m.gateCount;
        }
        m.momentaryMaxCalc = std::max(m.momentaryMaxCalc, M);
    }
    const float S = e.shortTerm;
    // Only whole 3 s windows count toward the maximum and the range: the shorter windows
    // after any start of the analyzer read high on a loud opening.
    if (S > kUnmeasuredDb && e.shortTermSeconds >= 3.0f)
    {
        m.shortTermMaxCalc = std::max(m.shortTermMaxCalc, S);
        if (S > -70.0f)
        {
            const double p = power(S);
            m.lraValues.insert(S, p);
            m.lraPowerSum += p;
        }
    }
    m.historyTruePeakMax = std::max(m.historyTruePeakMax, e.truePeakDb);
    m.historySamplePeakMax = std::max(m.historySamplePeakMax, e.samplePeakDb);

    if (m.gateCount > 0)
    {
        m.integratedCalc = integratedLoudness(m.gatedMomentary, m.gateSum, m.gateCount);
        m.plrCalc = m.historyTruePeakMax - m.integratedCalc;
    }
    m.psr = e.psr;

    if (++m.lraCounter >= 10)
    {
        m.lraCounter = 0;
        m.lraCalc = loudnessRangeNow(m);
    }
}
// Takes the analyzer's new events. Events from before an analyzer reset are skipped; after a
// reset this record asked for, it starts over once more, so that nothing measured before the
// request counts, and until then it takes nothing.
void drainHistory(MeterData& m, Analyzer& analyzer)
{
    int r = analyzer.histRead.load(std::memory_order_relaxed);
    // histWrite before resetsApplied: any event seen here was written after the count it follows.
    int w = analyzer.histWrite.load(std::memory_order_acquire);
    const uint32_t applied = analyzer.resetsApplied.load(std::memory_order_acquire);
    if (applied != m.resetsSeen)
    {
        m.resetsSeen = applied;
        r = analyzer.histResetMark.load(std::memory_order_relaxed);
        w = analyzer.histWrite.load(std::memory_order_acquire);
        // Only a reset applied after the request is the one asked for: an earlier one may
        // still be unseen when the request is made.
        if (m.awaitingReset && static_cast<int32_t>(applied - m.resetsBeforeRequest) > 0)
        {
            m.awaitingReset = false;
            m.reset();
        }
    }
    if (m.awaitingReset)
        return;
    while (r != w)
    {
        const HistEvent e = analyzer.hist[r];
        r = (r + 1) % Analyzer::kHistSize;
        analyzer.histRead.store(r, std::memory_order_release);
        addEvent(m, e);
    }
    analyzer.histRead.store(r, std::memory_order_release);
}
} // namespace

float integratedLoudness(const LoudnessSet& gated, double gateSum, int64_t gateCount)
{
    if (gateCount <= 0)
        return kSilentDb;
    const double mean = gateSum / static_cast<double>(gateCount);
    const double relativeGate = mean <= 1e-24 ? -130.0 : 10.0 * std::log10(mean) - 10.0;
    const auto kept = gated.above(relativeGate);
    const auto n = static_cast<double>(kept.count);
    if (kept.count == 0 || kept.power / n <= 1e-24)
        return kSilentDb;
    return static_cast<float>(10.0 * std::log10(kept.power / n));
}

RangeBounds loudnessRangeBounds(const LoudnessSet& values, double powerSum)
{
    if (values.size() < 2)
        return {};
    const double mean = powerSum / static_cast<double>(values.size());
    const double relativeGate = mean <= 1e-24 ? -140.0 : 10.0 * std::log10(mean) - 20.0;
    // The values strictly above the gate are the ordered set's top n.
    const int64_t n = values.above(relativeGate).count;
    if (n < 2)
        return {};
    const int64_t first = values.size() - n;
    const auto quantile = [&values, first, n](double q)
    {
        const double position = static_cast<double>(n - 1) * q;
        const auto i = static_cast<int64_t>(position);
        const float low = values.nth(first + i);
        if (i + 1 >= n)
            return static_cast<double>(low);
        const double f = position - static_cast<double>(i);
        return low + (values.nth(first + i + 1) - low) * f;
    };
    return { quantile(0.10), quantile(0.95) };
}

float loudnessRange(const LoudnessSet& values, double powerSum)
{
    const auto b = loudnessRangeBounds(values, powerSum);
    return static_cast<float>(b.high - b.low);
}

float loudnessRangeNow(const MeterData& m)
{
    return loudnessRange(m.lraValues, m.lraPowerSum);
}

void updateMeterData(MeterData& m, Analyzer& analyzer, const HostInfo& host, int targetIndex,
                     std::atomic<bool>& resetRequest, double dt)
{
    if (resetRequest.exchange(false))
    {
        m.reset();
        m.awaitingReset = true;
        // Read before the request is made, so that the reset that answers it comes after.
        m.resetsBeforeRequest = analyzer.resetsApplied.load(std::memory_order_acquire);
        analyzer.resetRequest.store(true);
    }
    const auto d = static_cast<float>(dt);
    const auto& a = analyzer;

    peakBallistics(dB(std::max(a.callPeakL.load(), a.blockPeakL.load())), m.peakL, m.holdL,
                   m.holdTimeL, d, dt);
    peakBallistics(dB(std::max(a.callPeakR.load(), a.blockPeakR.load())), m.peakR, m.holdR,
                   m.holdTimeR, d, dt);
    peakBallistics(dB(std::max(a.callTruePeakL.load(), a.blockTruePeakL.load())), m.truePeakL,
                   m.truePeakHoldL, m.truePeakHoldTimeL, d, dt);
    peakBallistics(dB(std::max(a.callTruePeakR.load(), a.blockTruePeakR.load())), m.truePeakR,
                   m.truePeakHoldR, m.truePeakHoldTimeR, d, dt);

    m.truePeakMax =
        std::max({ m.truePeakMax, dB(a.blockTruePeakL.load()), dB(a.blockTruePeakR.load()),
                   dB(a.callTruePeakL.load()), dB(a.callTruePeakR.load()) });
    m.samplePeakMax =
        std::max({ m.samplePeakMax, dB(a.blockPeakL.load()), dB(a.blockPeakR.load()) });

    const float correlation = a.correlation.load();
    m.rmsL += (a.rmsLDb.load() - m.rmsL) * smoothing(12.0f, d);
    m.rmsR += (a.rmsRDb.load() - m.rmsR) * smoothing(12.0f, d);
    m.correlation += (correlation - m.correlation) * smoothing(10.0f, d);
    m.balance += (a.balance.load() - m.balance) * smoothing(6.0f, d);
    // While either channel is silent the analyzer's 0 is no reading and must not become the
    // minimum.
    if (! isAbsent(a.rmsLDb.load()) && ! isAbsent(a.rmsRDb.load()))
    {
        m.correlationMin = std::min(m.correlationMin, correlation);
        m.correlationMeasured = true;
    }

    m.momentary = a.momentary.load();
    m.shortTerm = a.shortTerm.load();
    // One 100 ms block's mean is mostly bass and noise; DC is what stays over seconds. The
    // window grows from the start so a real offset shows at once.
    const float dcK =
        smoothing(1.0f / std::clamp(static_cast<float>(m.elapsed), 0.1f, kDcSeconds), d);
    m.dcL += (a.dcL.load() - m.dcL) * dcK;
    m.dcR += (a.dcR.load() - m.dcR) * dcK;
    m.clipsL = a.clipsL.load();
    m.clipsR = a.clipsR.load();
    m.truePeakOvers = a.truePeakOvers.load();
    m.sampleRate = a.sampleRate.load();
    m.channels = a.channels.load();
    m.blockSize = host.blockSize;
    m.hostBpm = static_cast<float>(host.bpm);
    m.hostPlaying = host.playing;
    m.hostBpmKnown = host.bpmKnown;
    m.hostBpmFound = host.bpmFound;

    drainHistory(m, analyzer);

    m.integrated = m.integratedCalc;
    m.lra = m.lraCalc;
    m.plr = m.plrCalc;
    m.momentaryMax = m.momentaryMaxCalc;
    m.shortTermMax = m.shortTermMaxCalc;
    m.elapsed += dt;
    m.targetIndex = clampTarget(targetIndex);
}

} // namespace lirn
