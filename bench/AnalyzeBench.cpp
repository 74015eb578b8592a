// lirn-analyze's own work (decode, analyzer, meter data) on a 10-minute 48 kHz stereo 24-bit WAV,
// written once to the temporary folder. Prints times real time; judges nothing.

#include "FileAnalysis.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kSeconds = 600;
constexpr int kRepetitions = 3;

// Noise bursts whose level changes every few seconds, so the gates and the range have work.
bool writeProgramme(const juce::File& f)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(new juce::FileOutputStream(f), kRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    juce::Random random(77);
    juce::AudioBuffer<float> block(2, static_cast<int>(kRate));
    for (int second = 0; second < kSeconds; ++second)
    {
        const float gain = 0.05f + 0.5f * static_cast<float>((second / 4) % 5) / 4.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample(c, i, gain * (2.0f * random.nextFloat() - 1.0f));
        if (! writer->writeFromAudioSampleBuffer(block, 0, block.getNumSamples()))
            return false;
    }
    return true;
}
} // namespace

int main()
{
    const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("lirn-bench-10min.wav");
    if (! file.existsAsFile() && ! writeProgramme(file))
    {
        std::fprintf(stderr, "lirn-bench-analyze: cannot write %s\n",
                     file.getFullPathName().toRawUTF8());
        return 1;
    }
    double best = 1e9;
    lirn::FileAnalysis result;
    for (int r = 0; r < kRepetitions; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        result = lirn::analyseFile(file);
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (! result.ok)
    {
        std::fprintf(stderr, "lirn-bench-analyze: %s\n", result.error.toRawUTF8());
        return 1;
    }
    std::printf("lirn-analyze: %.1f times real time (%d s of 48 kHz stereo 24-bit WAV in %.3f s; "
                "integrated %.1f LUFS)\n",
                kSeconds / best, kSeconds, best, result.integratedLufs);
    return 0;
}
