#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SwrContext;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace lirnfilm
{

/** Settings of one film's encoder. */
struct EncoderSettings
{
    int width = 0, height = 0, fps = 60;
    /** The source's rate; an MPEG-4 film carries AAC at filmAudioRate of it. */
    int sampleRate = 48000;
    bool mp4 = true;
};

/** The rate of a film's audio: a source's own rate when AAC takes it and it is at most 48 kHz,
    else 48 kHz (AAC has no 176.4 or 192 kHz, and players balk at its 88.2 and 96); PCM keeps
    every rate. */
int filmAudioRate(int sampleRate, bool mp4);

/** One film file on FFmpeg: H.264 (libx264, High, yuv420p, BT.709) with AAC in MPEG-4 or
    16-bit PCM in QuickTime. Video times are in 1/600 s, audio times in sample frames. Every
    operation returns an empty text on success or a one-line reason; used by the writer thread
    only. */
class Encoder
{
public:
    Encoder() = default;
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    std::string open(const std::string& path, const EncoderSettings& settings);
    /** An NV12 frame of the film's size at `ticks` / 600 s, later than the last one: packed
        luma rows top-down, then packed rows of interleaved Cb and Cr at half size. */
    std::string video(const uint8_t* luma, const uint8_t* chroma, int64_t ticks);
    /** Interleaved stereo frames at the source's rate starting at sample frame `startFrame`;
        a gap is filled with silence so the audio keeps its place. */
    std::string audio(const float* interleaved, int frames, int64_t startFrame);
    /** Flushes both encoders, writes the index and closes the file. */
    std::string finish();
    /** Closes the file as it is, after a failure. */
    void abandon();

    int64_t lastTicks() const { return lastVideoTicks; }

private:
    std::string addVideo();
    std::string addAudio();
    std::string send(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
    std::string encodePendingAudio(bool flushAll);
    void close();

    EncoderSettings settings;
    AVFormatContext* format = nullptr;
    AVCodecContext *videoCodec = nullptr, *audioCodec = nullptr;
    AVStream *videoStream = nullptr, *audioStream = nullptr;
    AVFrame *videoFrame = nullptr, *audioFrame = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;
    int64_t lastVideoTicks = -1;
    // Audio waiting for a whole encoder frame, de-interleaved, and the sample frame it ends at.
    std::vector<float> pendingL, pendingR;
    int64_t audioEnd = 0, audioWritten = 0;
    int audioFrameSize = 1024;
    /** Set when AAC cannot take the source's rate: the audio goes to the film at audioRate. */
    SwrContext* resampler = nullptr;
    int audioRate = 48000;
    std::vector<float> resampledL, resampledR;

    /** Appends source frames to the pending audio, through the resampler when there is one. */
    std::string appendAudio(const float* interleaved, int frames);
};

} // namespace lirnfilm
