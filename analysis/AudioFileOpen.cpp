#include "AudioFileOpen.h"

#include "FfmpegAudioFormat.h"
#include "OutsideText.h"
#include "RegularFile.h"

#include <cstdlib>
#include <limits>
#include <unistd.h>

namespace lirn
{
namespace
{
// Below this the K-weighting filters cannot be designed; above it no format goes.
constexpr double kLowestRate = 8000.0, kHighestRate = 768000.0;
// Audio files are read a piece at a time, never whole: any size will do.
constexpr juce::int64 kNoSizeLimit = std::numeric_limits<juce::int64>::max();

// The file's bytes, opened without ever waiting on a pipe or a device.
std::unique_ptr<juce::InputStream> bytesOf(const juce::File& file, juce::String& error)
{
    auto stream = openRegularFile(file, kNoSizeLimit, error);
    if (stream != nullptr && stream->getTotalLength() == 0)
    {
        error = "empty file";
        return nullptr;
    }
    return stream;
}

// The reader, or null with the reason: the format's, or that it found no channels.
std::unique_ptr<juce::AudioFormatReader> usable(std::unique_ptr<juce::AudioFormatReader> reader,
                                                const FfmpegAudioFormat& format,
                                                juce::String& error)
{
    if (reader != nullptr && reader->numChannels > 0)
        return reader;
    error = reader != nullptr               ? juce::String("the file holds no audio")
            : format.lastError.isNotEmpty() ? format.lastError
                                            : juce::String("cannot open");
    return nullptr;
}

// Why a rate cannot be measured; empty when it can.
juce::String rateProblem(double rate)
{
    if (rate >= kLowestRate && rate <= kHighestRate)
        return {};
    return "unusable sample rate " + juce::String(rate) + " Hz (8000 to 768000 Hz can be measured)";
}
} // namespace

void registerAudioFormats(juce::AudioFormatManager& formats)
{
    formats.registerFormat(new FfmpegAudioFormat(), true);
}

std::unique_ptr<juce::AudioFormatReader> openAudioFile(const juce::File& file, juce::String& error)
{
    auto stream = bytesOf(file, error);
    if (stream == nullptr)
        return nullptr;
    FfmpegAudioFormat format;
    auto reader = usable(
        std::unique_ptr<juce::AudioFormatReader>(format.createReaderFor(stream.release(), true)),
        format, error);
    if (reader == nullptr)
        return nullptr;
    if (reader->lengthInSamples <= 0)
    {
        error = "the file holds no audio";
        return nullptr;
    }
    error = rateProblem(reader->sampleRate);
    return error.isEmpty() ? std::move(reader) : nullptr;
}

FileDecoder openAudioDecoder(const juce::File& file, juce::String& error)
{
    FileDecoder d;
    d.stream = bytesOf(file, error);
    if (d.stream != nullptr)
        d.decoder = AudioDecoder::open(*d.stream, error);
    if (d.decoder != nullptr)
    {
        error = rateProblem(d.decoder->sampleRate());
        if (error.isNotEmpty())
            d.decoder.reset();
    }
    return d;
}

std::unique_ptr<juce::AudioFormatReader> openAudioFileToPlay(const juce::File& file,
                                                             juce::String& error)
{
    auto stream = bytesOf(file, error);
    auto countStream = stream == nullptr ? nullptr : bytesOf(file, error);
    if (countStream == nullptr)
        return nullptr;
    FfmpegAudioFormat format;
    auto reader = usable(format.createCountingReader(std::move(stream), std::move(countStream)),
                         format, error);
    if (reader != nullptr && ! (reader->sampleRate > 0.0))
    {
        error = "unusable sample rate";
        return nullptr;
    }
    return reader;
}

juce::File fileFromArgument(const juce::String& path)
{
    if (path.startsWithChar('/'))
        return juce::File(path);
    // The folder's name as the system gives it: JUCE's own reading takes it for UTF-8.
    char* here = ::getcwd(nullptr, 0);
    const auto folder = outsideText(here);
    std::free(here);
    return juce::File(folder + "/" + path);
}

} // namespace lirn
