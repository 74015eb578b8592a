#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
    /** Feeds one sample; true when a beat was found with it, at lastBeat(). Allocates nothing. */
    bool push(float mono);
    /** The latest beat found, in seconds from the first sample fed. */
    double lastBeatSeconds() const;
    /** The tracker's tempo now; 0 before it holds one. */
    double bpm() const;
    /** Whether the tracker is confident of its tempo now. */
    bool confidentNow() const;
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

/** A beat clock for audio as it comes (input, the system's sound, a file playing): locked to the
    tracker's beats while it is confident, its phase pulled onto each beat a little at a time so
    it never jumps; without a beat it runs on and eases back to 120 BPM. */
class LiveBeatClock
{
public:
    /** A new tracker for `rate`; allocates. */
    void prepare(double rate);
    /** Feeds one mono sample of the audio as it comes. Allocates nothing. */
    void push(float mono);
    /** The position `dt` seconds on from `position`, in beats. */
    double advance(double position, double dt);
    double bpm() const { return tempo; }
    /** Whether the clock follows found beats now. */
    bool locked() const { return following; }

private:
    std::unique_ptr<BeatTracker> tracker;
    double sampleRate = 48000.0;
    int64_t fed = 0;
    double tempo = 120.0;
    double beatAt = -1.0;       // a found beat not yet taken, in seconds of the stream
    double lastBeatAt = -1.0e9; // the latest beat taken
    double correction = 0.0;    // beats of phase still to take out
    bool following = false;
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
