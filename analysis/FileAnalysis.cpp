/*
 * Measures a whole decoded file offline with the same analyzer and meter-data update the live
 * meters use. analyseFile opens a decoder, wraps it in DecodeAhead and hands each decoded piece to
 * a ProgrammeMeter. add cuts pieces into 100 ms frames, runs the analyzer on each, copies its new
 * history events before updateMeterData drains them, and feeds a mono mix to the beat tracker.
 * finish closes the analyzer, takes a last update and copies the figures into a FileAnalysis, with
 * notes for short or damaged input.
 */
#include "FileAnalysis.h"

#include "Analyzer.h"
#include "DecodeAhead.h"
#include "FfmpegAudioFormat.h"
#include "MeterUpdate.h"

#include <algorithm>
#include <cmath>

namespace lirn
{
namespace
{
// Gives a result with ok left false, the reason in error and every figure at its default.
FileAnalysis failure(juce::String reason)
{
    FileAnalysis r;
    r.error = std::move(reason);
    return r;
}

float dB(float x)
{
    // Values at or below 1e-12, including 0, negatives and NaN, give kSilentDb instead of log10's
    // -inf or NaN; 0.5 gives about -6.02.
    return x > 1e-12f ? 20.0f * std::log10(x) : kSilentDb;
}
} // namespace

// frameLength is 100 ms of samples, rounded and at least 1: 4800 at 48 kHz, 4410 at 44.1 kHz.
ProgrammeMeter::ProgrammeMeter(double sampleRate, int channels)
    : analyzer(std::make_unique<Analyzer>()), meters(std::make_unique<MeterData>()),
      rate(sampleRate), channelCount(channels),
      frameLength(std::max(1, static_cast<int>(std::lround(0.1 * sampleRate)))),
      beatTracker(sampleRate)
{
    analyzer->prepare(sampleRate);
}

ProgrammeMeter::~ProgrammeMeter() = default;

double ProgrammeMeter::seconds() const
{
    return static_cast<double>(analyzer->samplesSeen.load()) / rate;
}

void ProgrammeMeter::keepEvents()
{
    // The acquire load makes the events written before histWrite visible. histRead is not moved
    // here, so updateMeterData's drain still takes the same events afterwards and advances it.
    const int written = analyzer->histWrite.load(std::memory_order_acquire);
    for (int r = analyzer->histRead.load(); r != written; r = (r + 1) % Analyzer::kHistSize)
        events.push_back(analyzer->hist[r]);
}

void ProgrammeMeter::add(const float* L, const float* R, int n)
{
    // Stays false, so updateMeterData never resets the record partway through a file.
    std::atomic<bool> noReset { false };
    const HostInfo host;
    // Frames of 100 ms, so the meter data sees the peaks of every call.
    for (int i = 0; i < n; i += frameLength)
    {
        // The last frame of a piece can be shorter: n = 10000 at 4800 gives frames of 4800, 4800
        // and 400.
        const int m = std::min(frameLength, n - i);
        analyzer->process(L + i, R + i, m);
        keepEvents();
        // dt is the frame's audio duration, so ballistics and the DC window advance by audio time
        // rather than wall time.
        updateMeterData(*meters, *analyzer, host, 0, noReset, m / rate);
        // The meter data's samplePeakMax takes only block peaks, so each frame's call peaks are
        // kept here.
        samplePeak =
            std::max({ samplePeak, analyzer->callPeakL.load(), analyzer->callPeakR.load() });
    }
    // A negative n gives an empty mix.
    mono.resize(static_cast<size_t>(std::max(n, 0)));
    for (size_t i = 0; i < mono.size(); ++i)
    {
        const float x = 0.5f * (L[i] + R[i]);
        mono[i] = std::isfinite(x) ? x : 0.0f; // as the analyzer measures a bad sample
    }
    beatTracker.feed(mono.data(), mono.size(), beats);
}

FileAnalysis ProgrammeMeter::finish()
{
    // Ends the analyzer's input before the last copy of events and the last update read from it.
    analyzer->finish();
    keepEvents();
    std::atomic<bool> noReset { false };
    // With dt 0 the last update advances no ballistics or elapsed time; it drains the remaining
    // events and refreshes the figures.
    updateMeterData(*meters, *analyzer, HostInfo {}, 0, noReset, 0.0);
    samplePeak = std::max({ samplePeak, analyzer->callPeakL.load(), analyzer->callPeakR.load() });

    FileAnalysis r;
    r.ok = true;
    r.integratedLufs = meters->integrated;
    // The live range is refreshed every tenth event; a file's takes every event.
    r.lraLu = loudnessRangeNow(*meters);
    const auto bounds = loudnessRangeBounds(meters->lraValues, meters->lraPowerSum);
    r.lraLowLufs = static_cast<float>(bounds.low);
    r.lraHighLufs = static_cast<float>(bounds.high);
    r.momentaryMaxLufs = meters->momentaryMax;
    r.shortTermMaxLufs = meters->shortTermMax;
    // The last, unfinished 100 ms block has no block peak; its call peaks count.
    r.samplePeakMaxDbfs = std::max(meters->samplePeakMax, dB(samplePeak));
    r.truePeakMaxDbtp = meters->truePeakMax;
    // True-peak maximum minus integrated loudness: -1 dBTP over -14 LUFS gives 13 dB.
    r.plrDb = ! isAbsent(r.integratedLufs) ? r.truePeakMaxDbtp - r.integratedLufs : kSilentDb;
    // A mono programme is fed as two copies of its channel.
    r.clips = channelCount == 1 ? meters->clipsL : meters->clipsL + meters->clipsR;
    r.truePeakOvers = meters->truePeakOvers;
    r.badSamples = analyzer->badSamples.load();
    r.sampleRate = rate;
    r.channels = channelCount;
    r.durationSeconds = static_cast<double>(analyzer->samplesSeen.load()) / rate;
    // No tempo unless the tracker is confident; if tempoOf gives no value the tempo stays 0.
    if (beatTracker.confident())
        r.tempoBpm = tempoOf(beats).value_or(0.0);
    if (analyzer->samplesSeen.load() < 4 * frameLength) // no 400 ms loudness block
        r.notes.add("too short to measure loudness (under 0.4 s)");
    if (r.badSamples > 0)
        r.notes.add(juce::String(r.badSamples) +
                    (r.badSamples == 1 ? " sample was" : " samples were") +
                    " NaN, infinite or beyond 1e30; measured as 0");
    r.events = std::move(events);
    return r;
}

FileAnalysis analyseFile(const juce::File& file, const std::function<void(double)>& progress)
{
    juce::String error;
    auto opened = openAudioDecoder(file, error);
    if (opened.decoder == nullptr)
        return failure(error);

    DecodeAhead audio(std::move(opened));
    const int channels = audio.channels();
    ProgrammeMeter meter(audio.sampleRate(), channels);
    // Frames per channel actually delivered, compared after the loop with the length the decoder
    // claims.
    int64_t held = 0;
    const float *L = nullptr, *R = nullptr;
    for (int n; (n = audio.next(L, R)) > 0; held += n)
    {
        meter.add(L, R, n);
        if (progress)
            progress(n / audio.sampleRate());
    }

    FileAnalysis result = meter.finish();
    if (const auto note = shortfallNote(held, audio.claimedLength(), audio.sampleRate());
        note.isNotEmpty())
        result.notes.insert(0, note);
    if (channels > 2)
        result.notes.insert(0, juce::String(channels) + " channels; analysing the first two");
    return result;
}

} // namespace lirn
