#include "AudioFileOpen.h"

#include "FfmpegAudioFormat.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace lirn
{
namespace
{
// Below this the K-weighting filters cannot be designed; above it no format goes.
constexpr double kLowestRate = 8000.0, kHighestRate = 768000.0;

// Why the file cannot be read, in the system's words, or empty when it can be tried.
juce::String unusableFile(const juce::File& file)
{
    struct stat info
    {
    };
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT ? juce::String("no such file")
                               : juce::String(std::strerror(errno)).toLowerCase();
    if (S_ISDIR(info.st_mode))
        return "is a directory";
    if (! S_ISREG(info.st_mode))
        return "not a regular file";
    if (info.st_size == 0)
        return "empty file";
    if (! file.hasReadAccess())
        return "permission denied";
    return {};
}
} // namespace

void registerAudioFormats(juce::AudioFormatManager& formats)
{
    formats.registerFormat(new FfmpegAudioFormat(), true);
}

std::unique_ptr<juce::AudioFormatReader> openAudioFile(const juce::File& file, juce::String& error)
{
    error = unusableFile(file);
    if (error.isNotEmpty())
        return nullptr;

    FfmpegAudioFormat format;
    auto stream = file.createInputStream();
    std::unique_ptr<juce::AudioFormatReader> reader(
        stream == nullptr ? nullptr : format.createReaderFor(stream.release(), true));
    if (reader == nullptr)
        error = format.lastError.isNotEmpty() ? format.lastError : juce::String("cannot open");
    else if (reader->lengthInSamples <= 0 || reader->numChannels == 0)
        error = "the file holds no audio";
    else if (! (reader->sampleRate >= kLowestRate && reader->sampleRate <= kHighestRate))
        error = "unusable sample rate " + juce::String(reader->sampleRate) +
                " Hz (8000 to 768000 Hz can be measured)";
    if (error.isNotEmpty())
        return nullptr;
    return reader;
}

juce::File fileFromArgument(const juce::String& path)
{
    if (path.startsWithChar('/'))
        return juce::File(path);
    return juce::File(juce::File::getCurrentWorkingDirectory().getFullPathName() + "/" + path);
}

} // namespace lirn
