#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace lirn::test
{

/** One stream of a film as ffprobe reports it. */
struct ProbedStream
{
    juce::String type, codec, profile, frameRate;
    int width = 0, height = 0, frames = 0, sampleRate = 0, channels = 0;
    double duration = 0.0;
};

/** The streams of a film, video first; empty when ffprobe cannot read it. */
std::vector<ProbedStream> probeFilm(const juce::File& film);

/** The film's audio decoded by ffmpeg to interleaved stereo floats. */
std::vector<float> decodeFilmAudio(const juce::File& film);

/** One video frame (0-based) decoded to top-down RGB bytes. */
std::vector<unsigned char> decodeFilmFrame(const juce::File& film, int frame, int width,
                                           int height);

/** A hash of every decoded video frame, in order; empty when ffmpeg cannot read the film. */
juce::StringArray filmFrameHashes(const juce::File& film);

/** A fresh empty folder under the system's temporary folder, removed with the object. */
struct ScratchFolder
{
    ScratchFolder();
    ~ScratchFolder() { folder.deleteRecursively(); }
    juce::File folder;
};

} // namespace lirn::test
