#include "BeatTrack.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>

namespace lirn
{
namespace
{
// About 10 ms steps at 48 kHz, the tracker's usual pace; its window spans two steps.
constexpr size_t kHop = 512, kWindow = 1024;
constexpr size_t kMinBeats = 4;
constexpr size_t kMinTempoBeats = 8;
constexpr long kSmoothBeats = 2;
constexpr double kTempoTolerance = 0.1;
constexpr double kSecondsPerMinute = 60.0;
// The tracker's confidence reaches 2 or more on a steady beat and stays near 0.1 on noise.
constexpr float kMinConfidence = 1.0f;
// A live clock holds through a break of four bars at 120 BPM, then runs free, easing to 120 BPM
// over a few seconds; its phase moves at most half a beat a second.
constexpr double kLiveHoldSeconds = 8.5;
constexpr double kLiveEaseSeconds = 4.0;
constexpr double kLiveNudgePerSecond = 0.5;
constexpr double kFreeBpm = 120.0;
constexpr double kLiveTempoFollow = 0.05;
} // namespace

struct BeatTracker::Tracker
{
    aubio_tempo_t* tempo;
    fvec_t* in;
    fvec_t* out;
};

BeatTracker::BeatTracker(double rate)
    : tracker(new Tracker {
          new_aubio_tempo("default", kWindow, kHop, static_cast<uint_t>(std::lround(rate))),
          new_fvec(kHop), new_fvec(1) }),
      sampleRate(rate)
{
}

BeatTracker::~BeatTracker()
{
    if (tracker->tempo != nullptr)
        del_aubio_tempo(tracker->tempo);
    del_fvec(tracker->in);
    del_fvec(tracker->out);
    delete tracker;
}

void BeatTracker::feed(const float* mono, size_t n, std::vector<double>& beats)
{
    for (size_t i = 0; i < n; ++i)
        if (push(mono[i]))
            beats.push_back(lastBeatSeconds());
}

bool BeatTracker::push(float mono)
{
    if (tracker->tempo == nullptr)
        return false;
    tracker->in->data[filled++] = mono;
    if (filled < kHop)
        return false;
    filled = 0;
    aubio_tempo_do(tracker->tempo, tracker->in, tracker->out);
    confidence = std::max(confidence, aubio_tempo_get_confidence(tracker->tempo));
    // A beat on a step's first sample reads 0 in the output: the last beat's time tells.
    const uint_t last = aubio_tempo_get_last(tracker->tempo);
    if (last == lastBeat)
        return false;
    lastBeat = last;
    return true;
}

double BeatTracker::lastBeatSeconds() const
{
    return lastBeat / sampleRate;
}

double BeatTracker::bpm() const
{
    return tracker->tempo != nullptr ? aubio_tempo_get_bpm(tracker->tempo) : 0.0;
}

bool BeatTracker::confidentNow() const
{
    return tracker->tempo != nullptr &&
           aubio_tempo_get_confidence(tracker->tempo) >= kMinConfidence;
}

void LiveBeatClock::prepare(double rate)
{
    tracker = std::make_unique<BeatTracker>(rate);
    sampleRate = rate;
    fed = 0;
    beatAt = -1.0;
    lastBeatAt = -1.0e9;
    correction = 0.0;
    following = false;
}

void LiveBeatClock::push(float mono)
{
    if (tracker == nullptr)
        return;
    fed += 1;
    if (tracker->push(std::isfinite(mono) ? mono : 0.0f))
        beatAt = tracker->lastBeatSeconds();
}

double LiveBeatClock::advance(double position, double dt)
{
    const double now = static_cast<double>(fed) / sampleRate;
    if (beatAt >= 0.0 && tracker->confidentNow() && tracker->bpm() > 0.0)
    {
        if (! following)
            tempo = tracker->bpm();
        // Where the clock stood when the beat fell: its distance from a whole beat is the error.
        const double then = position - (now - beatAt) * tempo / kSecondsPerMinute;
        correction = then - std::round(then);
        // The tracker's tempo sits on its grid of lags, a percent or two off, and its beats step
        // back now and then: the tempo follows the errors instead, as a loop locked in phase.
        tempo *= 1.0 - kLiveTempoFollow * correction;
        lastBeatAt = beatAt;
    }
    beatAt = -1.0;
    following = now - lastBeatAt < kLiveHoldSeconds;
    if (! following)
    {
        tempo += (kFreeBpm - tempo) * std::min(1.0, dt / kLiveEaseSeconds);
        correction = 0.0;
    }
    const double take = std::clamp(correction, -kLiveNudgePerSecond * dt, kLiveNudgePerSecond * dt);
    correction -= take;
    return position + tempo * dt / kSecondsPerMinute - take;
}

bool BeatTracker::confident() const
{
    return confidence >= kMinConfidence;
}

std::vector<double> findBeats(const float* L, const float* R, size_t n, double rate)
{
    BeatTracker tracker(rate);
    std::vector<double> beats;
    float mono[kHop];
    for (size_t done = 0; done < n; done += kHop)
    {
        const size_t count = std::min(kHop, n - done);
        for (size_t i = 0; i < count; ++i)
            mono[i] = 0.5f * (L[done + i] + R[done + i]);
        tracker.feed(mono, count, beats);
    }
    if (! tracker.confident())
        beats.clear();
    return beats;
}

std::optional<double> tempoOf(const std::vector<double>& beats)
{
    if (beats.size() < kMinTempoBeats)
        return std::nullopt;
    std::vector<double> gaps(beats.size() - 1);
    for (size_t i = 0; i + 1 < beats.size(); ++i)
        gaps[i] = beats[i + 1] - beats[i];
    std::vector<double> sorted = gaps;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2),
                     sorted.end());
    const double middle = sorted[sorted.size() / 2];
    if (! (middle > 0.0))
        return std::nullopt;
    // The mean of the steady intervals: the tracker's beats fall on its steps, so single
    // intervals are a step off either way.
    double sum = 0.0;
    size_t steady = 0;
    for (const double g : gaps)
        if (std::abs(g - middle) <= kTempoTolerance * middle)
        {
            sum += g;
            steady += 1;
        }
    if (2 * steady < gaps.size())
        return std::nullopt;
    return kSecondsPerMinute * static_cast<double>(steady) / sum;
}

BeatClock::BeatClock(std::vector<double> beatTimes)
{
    std::sort(beatTimes.begin(), beatTimes.end());
    beatTimes.erase(std::unique(beatTimes.begin(), beatTimes.end()), beatTimes.end());
    // The tracker places beats on its steps: each is moved onto the line through its neighbours,
    // which keeps a tempo that moves and takes out the step's jitter.
    const auto n = static_cast<long>(beatTimes.size());
    beats.resize(beatTimes.size());
    for (long k = 0; k < n; ++k)
    {
        const long from = std::max(0L, k - kSmoothBeats), to = std::min(n - 1, k + kSmoothBeats);
        double si = 0.0, st = 0.0, sii = 0.0, sit = 0.0;
        for (long i = from; i <= to; ++i)
        {
            const auto x = static_cast<double>(i - k), t = beatTimes[static_cast<size_t>(i)];
            si += x;
            st += t;
            sii += x * x;
            sit += x * t;
        }
        const auto count = static_cast<double>(to - from + 1);
        const double spread = count * sii - si * si;
        // The line's value at k (x = 0).
        beats[static_cast<size_t>(k)] =
            spread > 0.0 ? (st * sii - si * sit) / spread : beatTimes[static_cast<size_t>(k)];
    }
}

bool BeatClock::found() const
{
    return beats.size() >= kMinBeats;
}

size_t BeatClock::interval(double seconds) const
{
    const auto after = std::upper_bound(beats.begin(), beats.end(), seconds);
    const auto k = static_cast<size_t>(std::max<long>(after - beats.begin() - 1, 0));
    return std::min(k, beats.size() - 2);
}

double BeatClock::position(double seconds) const
{
    if (! found())
        return 0.0;
    const size_t k = interval(seconds);
    return static_cast<double>(k) + (seconds - beats[k]) / (beats[k + 1] - beats[k]);
}

double BeatClock::bpm(double seconds) const
{
    if (! found())
        return 0.0;
    const size_t k = interval(seconds);
    return kSecondsPerMinute / (beats[k + 1] - beats[k]);
}

} // namespace lirn
