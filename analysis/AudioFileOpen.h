#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace lirn
{

/** A reader for an audio file (WAV, AIFF, FLAC, Ogg Vorbis, MP3) that holds audio at a usable
    rate, or null with `error` set to a one-line reason (missing, a folder, empty, unreadable,
    not audio). */
std::unique_ptr<juce::AudioFormatReader> openAudioFile(const juce::File& file, juce::String& error);

} // namespace lirn
