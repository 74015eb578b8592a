#include "FileAnalysis.h"

#include "Analyzer.h"
#include "AudioFileOpen.h"
#include "MeterUpdate.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
namespace lirn
{
namespace
{
constexpr int kReadBlock = 1 << 18; // samples decoded per read: large, so decoding stays cheap

FileAnalysis failure(juce::String reason)
{
    FileAnalysis r;
    r.error = std::move(reason);
    return r;
}

float dB(float x)
{
    return x > 1e-12f ? 20.0f * std::log10(x) : -120.0f;
}
} // namespace

ProgrammeMeter::ProgrammeMeter(double sampleRate)
    : analyzer(std::make_unique<Analyzer>()), meters(std::make_unique<MeterData>()),
      rate(sampleRate), frameLength(std::max(1, static_cast<int>(std::lround(0.1 * sampleRate))))
{
    analyzer->prepare(sampleRate);
}

ProgrammeMeter::~ProgrammeMeter() = default;

void ProgrammeMeter::add(const float* L, const float* R, int n)
{
    std::atomic<bool> noReset { false };
    const HostInfo host;
    // Frames of 100 ms, so the meter data sees the peaks of every call.
    for (int i = 0; i < n; i += frameLength)
    {
        const int m = std::min(frameLength, n - i);
        analyzer->process(L + i, R + i, m);
        updateMeterData(*meters, *analyzer, host, 0, noReset, m / rate);
        samplePeak =
            std::max({ samplePeak, analyzer->callPeakL.load(), analyzer->callPeakR.load() });
    }
}

FileAnalysis ProgrammeMeter::result() const
{
    FileAnalysis r;
    r.ok = true;
    r.integratedLufs = meters->integrated;
    r.lraLu = meters->lra;
    r.momentaryMaxLufs = meters->momentaryMax;
    r.shortTermMaxLufs = meters->shortTermMax;
    r.truePeakMaxDbtp = meters->truePeakMax;
    // The last, unfinished 100 ms block has no block peak yet; its call peaks count.
    r.samplePeakMaxDbfs = std::max(meters->samplePeakMax, dB(samplePeak));
    r.plrDb = meters->plr;
    r.clips = meters->clipsL + meters->clipsR;
    r.truePeakOvers = meters->truePeakOvers;
    r.sampleRate = rate;
    r.durationSeconds = static_cast<double>(analyzer->samplesSeen.load()) / rate;
    return r;
}

FileAnalysis analyseFile(const juce::File& file)
{
    juce::String error;
    const auto reader = openAudioFile(file, error);
    if (reader == nullptr)
        return failure(error);

    ProgrammeMeter meter(reader->sampleRate);
    juce::AudioBuffer<float> buffer(2, kReadBlock);
    for (int64_t done = 0; done < reader->lengthInSamples;)
    {
        const int n =
            static_cast<int>(std::min<int64_t>(kReadBlock, reader->lengthInSamples - done));
        // A truncated file reads as zeros past its real end; it is measured as such.
        reader->read(&buffer, 0, n, done, true, reader->numChannels > 1);
        meter.add(buffer.getReadPointer(0), buffer.getReadPointer(reader->numChannels > 1 ? 1 : 0),
                  n);
        done += n;
    }

    FileAnalysis result = meter.result();
    result.channels = static_cast<int>(reader->numChannels);
    if (reader->numChannels > 2)
        result.note = juce::String(reader->numChannels) + " channels; analysing the first two";
    return result;
}

} // namespace lirn
