#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace lirn::still
{

/** The audio a still is rendered from: a decoded file or a generated test signal. */
class StillSource
{
public:
    virtual ~StillSource() = default;

    /** A file's source, or null with `error` set to a one-line reason. */
    static std::unique_ptr<StillSource> openFile(const juce::File& file, juce::String& error);

    /** "sine:HZ:DBFS", "pink:DBFS" (RMS level), "sweep:DBFS" (20 Hz to 20 kHz over `seconds`)
        or "silence" at 48 kHz; null with `error` set when the text is not one of them. */
    static std::unique_ptr<StillSource> generate(const juce::String& signal, double seconds,
                                                 juce::String& error);

    virtual double sampleRate() const = 0;

    /** The next n samples of L and R; silence past the end of a file. */
    virtual void read(float* L, float* R, int n) = 0;
};

} // namespace lirn::still
