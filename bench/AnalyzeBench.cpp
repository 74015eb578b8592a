// lirn-analyze's own work (decode, analyzer, meter data) on WAVs written once to the temporary
// folder: 10 minutes of 48 kHz stereo 24-bit, then 1 and 4 hours of 8 kHz mono 16-bit, whose
// time ratio shows how the cost grows with the length (4 when it grows linearly). The 10 minutes
// are also timed through FFmpeg's ebur128 filter, when ffmpeg is on the path, as the anchor a
// measuring tool is compared with (6 times its speed or more is the aim). Prints times; judges
// nothing.

#include "FileAnalysis.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
struct Programme
{
    const char* name;
    double rate;
    int channels, bits, seconds, repetitions;
};

// Noise whose level changes every few seconds, so the gates and the range have work.
bool writeProgramme(const juce::File& f, const Programme& p)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
        new juce::FileOutputStream(f), p.rate, static_cast<unsigned>(p.channels), p.bits, {}, 0));
    if (writer == nullptr)
        return false;
    juce::Random random(77);
    juce::AudioBuffer<float> block(p.channels, static_cast<int>(p.rate));
    for (int second = 0; second < p.seconds; ++second)
    {
        const float gain = 0.05f + 0.5f * static_cast<float>((second / 4) % 5) / 4.0f;
        for (int c = 0; c < p.channels; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample(c, i, gain * (2.0f * random.nextFloat() - 1.0f));
        if (! writer->writeFromAudioSampleBuffer(block, 0, block.getNumSamples()))
            return false;
    }
    return true;
}

juce::File programmeFile(const Programme& p)
{
    return juce::File::getSpecialLocation(juce::File::tempDirectory)
        .getChildFile(juce::String("lirn-bench-") + p.name + ".wav");
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of the repetitions in seconds, or a negative value when the file cannot be measured.
double measure(const Programme& p)
{
    const auto file = programmeFile(p);
    if (! file.existsAsFile() && ! writeProgramme(file, p))
    {
        std::fprintf(stderr, "lirn-bench-analyze: cannot write %s\n",
                     file.getFullPathName().toRawUTF8());
        return -1.0;
    }
    double best = 1e9;
    lirn::FileAnalysis result;
    for (int r = 0; r < p.repetitions; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        result = lirn::analyseFile(file);
        best = std::min(best, secondsSince(start));
    }
    if (! result.ok)
    {
        std::fprintf(stderr, "lirn-bench-analyze: %s\n", result.error.toRawUTF8());
        return -1.0;
    }
    std::printf("lirn-analyze, %s: %.1f times real time (%d s in %.3f s; integrated %.1f LUFS)\n",
                p.name, p.seconds / best, p.seconds, best, result.integratedLufs);
    return best;
}

// FFmpeg's ebur128 filter with true peaks over the same file, best of the repetitions; negative
// when ffmpeg cannot be run.
double measureFfmpeg(const Programme& p)
{
    const juce::String command = "ffmpeg -nostdin -nostats -loglevel error -i " +
                                 programmeFile(p).getFullPathName().quoted('\'') +
                                 " -filter_complex ebur128=peak=true -f null - 2>/dev/null";
    double best = 1e9;
    for (int r = 0; r < p.repetitions; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.toRawUTF8()) != 0)
            return -1.0;
        best = std::min(best, secondsSince(start));
    }
    return best;
}
} // namespace

int main()
{
    const Programme tenMinutes { "10min-48k-stereo", 48000.0, 2, 24, 600, 3 };
    const Programme oneHour { "1h-8k-mono", 8000.0, 1, 16, 3600, 1 };
    const Programme fourHours { "4h-8k-mono", 8000.0, 1, 16, 4 * 3600, 1 };
    const double ours = measure(tenMinutes);
    if (ours < 0.0)
        return 1;
    if (const double theirs = measureFfmpeg(tenMinutes); theirs > 0.0)
        std::printf("FFmpeg's ebur128 filter, %s: %.3f s; lirn-analyze is %.1f times as fast\n",
                    tenMinutes.name, theirs, theirs / ours);
    else
        std::printf("FFmpeg's ebur128 filter: ffmpeg did not run; no comparison\n");
    const double one = measure(oneHour), four = measure(fourHours);
    if (one < 0.0 || four < 0.0)
        return 1;
    std::printf("4 hours take %.2f times as long as 1 hour (4.00 when the cost grows linearly)\n",
                four / one);
    return 0;
}
