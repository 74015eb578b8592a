#pragma once

#include "BeatTrack.h"
#include "HistEvent.h"
#include "MeterData.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace lirn
{

/** Loudness and peak figures of a whole audio file, measured as the app measures live audio. */
struct FileAnalysis
{
    bool ok = false;
    juce::String error;      // one line naming the reason when !ok
    juce::StringArray notes; // remarks for stderr that are not errors (for example extra channels)

    float integratedLufs = kSilentDb;
    float lraLu = 0.0f;
    float lraLowLufs = kSilentDb, lraHighLufs = kSilentDb; // the range's percentiles; -120 for none
    float momentaryMaxLufs = kSilentDb;
    float shortTermMaxLufs = kSilentDb;
    float truePeakMaxDbtp = kSilentDb;
    float samplePeakMaxDbfs = kSilentDb;
    float plrDb = 0.0f; // absent (-120) when the integrated loudness is
    int64_t clips = 0;
    int64_t truePeakOvers = 0;
    int64_t badSamples = 0; // NaN, infinite or absurd samples, measured as 0
    double durationSeconds = 0.0;
    double sampleRate = 0.0;
    int channels = 0;
    /** The tempo of the beats found in the programme; 0 when it keeps none. */
    double tempoBpm = 0.0;
    /** Every 100 ms block of the programme in order: the curves over time, and what an album's
        pooled figures are measured from. */
    std::vector<HistEvent> events;
};

class Analyzer;

/** Measures a whole programme fed in pieces of any length: the analyzer and the meter-data update
    run in 100 ms frames, as in the app. A mono programme is fed as L = R and counted once. */
class ProgrammeMeter
{
public:
    ProgrammeMeter(double sampleRate, int channels);
    ~ProgrammeMeter();

    void add(const float* L, const float* R, int n);

    /** Seconds of audio added so far. */
    double seconds() const;

    /** Ends the programme and returns its figures, ok set; nothing may be added after. */
    FileAnalysis finish();

private:
    // Copies the blocks the meter data is about to take; it keeps only the last 10 minutes.
    void keepEvents();

    std::unique_ptr<Analyzer> analyzer;
    std::unique_ptr<MeterData> meters;
    double rate;
    int channelCount;
    int frameLength;
    float samplePeak = 0.0f;
    std::vector<HistEvent> events;
    BeatTracker beatTracker;
    std::vector<float> mono;
    std::vector<double> beats;
};

/** Decodes a file (any format FFmpeg reads) in one pass and runs it through the analyzer and
    the meter-data update in 100 ms steps. Mono is analysed as L = R; beyond two channels the
    first two are analysed. Never throws; a file it cannot use gives !ok and an error line.
    `progress`, when given, hears the seconds of audio measured since its last call. */
FileAnalysis analyseFile(const juce::File& file,
                         const std::function<void(double seconds)>& progress = {});

} // namespace lirn
