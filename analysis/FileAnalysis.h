#pragma once

#include "MeterData.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace lirn
{

/** Loudness and peak figures of a whole audio file, measured as the app measures live audio. */
struct FileAnalysis
{
    bool ok = false;
    juce::String error; // one line naming the reason when !ok
    juce::String note;  // a remark for stderr that is not an error (for example extra channels)

    float integratedLufs = -120.0f;
    float lraLu = 0.0f;
    float momentaryMaxLufs = -120.0f;
    float shortTermMaxLufs = -120.0f;
    float truePeakMaxDbtp = -120.0f;
    float samplePeakMaxDbfs = -120.0f;
    float plrDb = 0.0f;
    int64_t clips = 0;
    int64_t truePeakOvers = 0;
    double durationSeconds = 0.0;
    double sampleRate = 0.0;
    int channels = 0;
};

class Analyzer;

/** Measures a whole programme fed in pieces of any length: the analyzer and the meter-data update
    run in 100 ms frames, as in the app. */
class ProgrammeMeter
{
public:
    explicit ProgrammeMeter(double sampleRate);
    ~ProgrammeMeter();

    void add(const float* L, const float* R, int n);

    /** The figures so far; ok is set, channels and duration are the caller's to fill. */
    FileAnalysis result() const;

private:
    std::unique_ptr<Analyzer> analyzer;
    std::unique_ptr<MeterData> meters;
    double rate;
    int frameLength;
    float samplePeak = 0.0f;
};

/** Decodes a file (WAV, AIFF, FLAC, Ogg Vorbis, MP3) and runs it through the analyzer and the
    meter-data update in 100 ms steps. Mono is analysed as L = R; beyond two channels the first
    two are analysed. Never throws; a file it cannot use gives !ok and an error line. */
FileAnalysis analyseFile(const juce::File& file);

} // namespace lirn
