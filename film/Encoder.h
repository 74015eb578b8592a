#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SwrContext;
struct AVCodecContext;
struct AVFormatContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace lirnfilm
{

/** What a film file holds beside its H.264 video: AAC in MPEG-4, 16-bit PCM in QuickTime, or,
    for a part of a longer film, the exact 32-bit float samples in QuickTime, which a join turns
    into either of the others as one film would have had them. */
enum class FilmKind
{
    mp4,
    mov,
    part
};

/** Settings of one film's encoder. */
struct EncoderSettings
{
    int width = 0, height = 0, fps = 60;
    /** The source's rate; an MPEG-4 film carries AAC at filmAudioRate of it. */
    int sampleRate = 48000;
    FilmKind kind = FilmKind::mp4;
    /** Frames of each run the video is cut into, each begun by a new encoder on a key frame, so
        a run's pictures depend on nothing before it and films made in parts along those cuts
        are the same; 0 for one run. */
    int runFrames = 0;
    /** The file's "comment" tag; empty for none. */
    std::string comment;
};

/** The rate of a film's audio: a source's own rate when AAC takes it and it is at most 48 kHz,
    else 48 kHz (AAC has no 176.4 or 192 kHz, and players balk at its 88.2 and 96); PCM keeps
    every rate. */
int filmAudioRate(int sampleRate, FilmKind kind);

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
    /** Opens a film whose video is copied, not encoded: packets of the stream `video` describes
        go in through copyVideo; the audio is encoded as open's. */
    std::string openCopy(const std::string& path, const EncoderSettings& settings,
                         const AVCodecParameters& video);
    /** An NV12 frame of the film's size at `ticks` / 600 s, later than the last one: packed
        luma rows top-down, then packed rows of interleaved Cb and Cr at half size. */
    std::string video(const uint8_t* luma, const uint8_t* chroma, int64_t ticks);
    /** An encoded frame of a copied video at `ticks` / 600 s, later than the last one. */
    std::string copyVideo(AVPacket& encoded, int64_t ticks);
    /** Interleaved stereo frames at the source's rate starting at sample frame `startFrame`;
        a gap is filled with silence so the audio keeps its place. */
    std::string audio(const float* interleaved, int frames, int64_t startFrame);
    /** Flushes both encoders, writes the index and closes the file. */
    std::string finish();
    /** Closes the file as it is, after a failure. */
    void abandon();

    int64_t lastTicks() const { return lastVideoTicks; }

private:
    std::string start(const std::string& path, const EncoderSettings& settings,
                      const AVCodecParameters* copied);
    std::string addVideo(const AVCodecParameters* copied);
    /** A new H.264 encoder with the film's settings in videoCodec. */
    std::string openVideoCodec();
    /** Drains the video encoder and starts a new one: the next frame begins a run. */
    std::string restartVideo();
    /** Writes the packet, its times counted in 1/`timeScale` s, to `stream`. */
    std::string writePacket(AVStream* stream, int timeScale);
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
    /** Frames handed to the video encoder since it was opened. */
    int64_t videoFrames = 0;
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
