#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace lirn
{

/** One pass of FFmpeg's decoding over a stream, from its start: planar float at the rate and
    channel count of the first frame that decodes. Packets the decoder rejects are skipped. */
class AudioDecoder
{
public:
    /** Reads `stream` from its start (the stream must outlive the decoder). Null with `error` set
        to a one-line reason when it holds no audio that decodes. */
    static std::unique_ptr<AudioDecoder> open(juce::InputStream& stream, juce::String& error);
    ~AudioDecoder();

    double sampleRate() const;
    int channels() const;
    /** The length the container claims, in samples; -1 when it says nothing. */
    int64_t claimedLength() const;

    /** Decodes the next frame; its sample count, 0 at the end of the audio. */
    int next();
    /** As next(), but only counts the frame's samples: channel() is not valid after it. */
    int count();
    /** Channel `c` of the frame from the last next(). */
    const float* channel(int c) const;
    /** The time stamp of that frame in samples; false when it has none. */
    bool framePosition(int64_t& samples) const;

    /** Moves to a packet at or before time stamp `samples` and restarts the decoder; false when
        the container cannot seek. */
    bool seek(int64_t samples);

private:
    struct Impl;
    explicit AudioDecoder(std::unique_ptr<Impl>);
    std::unique_ptr<Impl> impl;
};

} // namespace lirn
