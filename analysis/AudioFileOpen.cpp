#include "AudioFileOpen.h"

namespace lirn
{

std::unique_ptr<juce::AudioFormatReader> openAudioFile(const juce::File& file, juce::String& error)
{
    if (file.isDirectory())
        error = "is a directory";
    else if (! file.existsAsFile())
        error = "no such file";
    else if (file.getSize() == 0)
        error = "empty file";
    else if (! file.hasReadAccess())
        error = "permission denied";
    if (error.isNotEmpty())
        return nullptr;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        error =
            "not an audio file in a format this program reads (WAV, AIFF, FLAC, Ogg Vorbis, MP3)";
    else if (reader->lengthInSamples <= 0 || reader->numChannels == 0)
        error = "the file holds no audio";
    else if (! (reader->sampleRate >= 1000.0 && reader->sampleRate <= 768000.0))
        error = "unusable sample rate " + juce::String(reader->sampleRate);
    if (error.isNotEmpty())
        return nullptr;
    return reader;
}

} // namespace lirn
