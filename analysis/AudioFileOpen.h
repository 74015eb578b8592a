#pragma once

#include "AudioDecoder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace lirn
{

/** One pass of decoding over a file, with the bytes it reads from. */
struct FileDecoder
{
    std::unique_ptr<juce::InputStream> stream; // declared first: it outlives the decoder
    std::unique_ptr<AudioDecoder> decoder;
};

/** Registers every audio format this program reads; every format manager goes through this. */
void registerAudioFormats(juce::AudioFormatManager& formats);

/** A reader for an audio file in any format FFmpeg decodes that holds audio at a usable rate, or
    null with `error` set to a one-line reason (missing, a folder, not a regular file, empty,
    unreadable, not audio, nothing decodes, an unusable rate). A pipe or a device is refused at
    once, never waited on. */
std::unique_ptr<juce::AudioFormatReader> openAudioFile(const juce::File& file, juce::String& error);

/** As openAudioFile, for one pass from the start to the end: nothing is counted first, so the
    length is known only at the end. Null decoder with `error` set on the same grounds. */
FileDecoder openAudioDecoder(const juce::File& file, juce::String& error);

/** As openAudioFile, for the player: the reader reads at once while it counts the file on a
    thread of its own (see FfmpegAudioFormat::createCountingReader), and any positive sample rate
    will do, since it plays resampled. */
std::unique_ptr<juce::AudioFormatReader> openAudioFileToPlay(const juce::File& file,
                                                             juce::String& error);

/** A path given on a command line, taken as the operating system takes it: relative to the
    current folder unless it starts with '/'; "~" is an ordinary name. */
juce::File fileFromArgument(const juce::String& path);

} // namespace lirn
