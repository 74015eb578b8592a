#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace lirn
{

/** Beats found in audio as it comes, by a causal tempo tracker: a beat is reported only from the
    audio before it, so the beats of a stretch do not depend on what follows it. */
class BeatTracker
{
public:
    explicit BeatTracker(double rate);
    ~BeatTracker();
    BeatTracker(const BeatTracker&) = delete;
    BeatTracker& operator=(const BeatTracker&) = delete;

    /** Feeds n mono samples; appends the beats found, in seconds from the first sample fed. */
    void feed(const float* mono, size_t n, std::vector<double>& beats);
    /** Whether the tracker has been confident of a tempo at some time: never on noise, speech
        or ambient sound. */
    bool confident() const;

private:
    struct Tracker;
    Tracker* tracker;
    double sampleRate;
    size_t filled = 0;
    unsigned lastBeat = 0;
    float confidence = 0.0f;
};

/** The beats of a whole stretch of stereo audio, in seconds from its first sample; none when the
    tracker never grew confident of a tempo in it (noise, speech, ambient sound). */
std::vector<double> findBeats(const float* L, const float* R, size_t n, double rate);

/** The tempo of a piece from its beats: the mean of the beat intervals within a tenth of the
    middle one, when at least half are; nothing when there are too few beats or they keep no
    tempo. */
std::optional<double> tempoOf(const std::vector<double>& beats);

/** A beat and bar clock driven by beat times: the position moves one beat from each beat to the
    next, so its phase follows every beat, and it runs on at the nearest interval outside them. */
class BeatClock
{
public:
    BeatClock() = default;
    explicit BeatClock(std::vector<double> beatTimes);

    /** Whether there are beats enough to run on. */
    bool found() const;
    /** The position in beats at `seconds` (on the beats' time line); negative before the first. */
    double position(double seconds) const;
    /** The tempo of the beat interval around `seconds`. */
    double bpm(double seconds) const;

private:
    /** The index of the interval [beats[k], beats[k + 1]) used at `seconds`. */
    size_t interval(double seconds) const;

    std::vector<double> beats;
};

} // namespace lirn
