#pragma once

#include "Encoder.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirnfilm
{

/** What a full video queue does to the caller: a live film drops the new frame, an offline
    render waits for room. */
enum class QueueMode
{
    live,
    waiting
};

/** How a film ended, handed back once for every film that started. */
struct FilmResult
{
    /** Where the film is (or would have been): its final path. */
    std::string path;
    /** Empty when the film was written; otherwise why it was not, and no file is left. */
    std::string error;
    int64_t framesWritten = 0, framesDropped = 0;
    /** The film's length: from its start to the end of its last frame. */
    double seconds = 0.0;
};

/** Frame counts of the current (or last) film. */
struct FilmStats
{
    int64_t offered = 0, written = 0, dropped = 0;
};

/** Writes films of the canvas with the analysed audio: H.264 with AAC in ".mp4", H.264 with
    16-bit PCM in ".mov". The render thread starts it and offers frames, the audio thread (or an
    offline feed) offers audio through a lock-free FIFO, and a writer thread of its own encodes
    and writes, then finishes the file when the film is stopped. */
class VideoRec
{
public:
    VideoRec();
    /** Stops a running film and waits until its file is finished. */
    ~VideoRec();

    /** A film is being recorded; read by the audio and render threads. */
    std::atomic<bool> recording { false };
    /** Set by the writer thread when a film's result is ready for takeFinished. */
    std::atomic<bool> finished { false };
    /** Why the last start failed (empty otherwise); for the thread that called start. */
    std::string error;

    /** Opens a new film of width x height (each rounded down to even) with stereo audio at
        sampleRate. The film is written beside `path` under a temporary name and moved to `path`
        when it is finished, replacing a file there only when `replace` is set; otherwise a free
        name " 2", " 3", ... is taken. False at once while recording; false with `error` set
        when the film cannot be opened. Waits for a previous film to be finished first. */
    bool start(const char* path, int width, int height, double sampleRate, int fps, bool mp4,
               QueueMode mode = QueueMode::live, bool replace = true);
    /** start with every setting of the encoder given: a part of a film, a film cut in runs. */
    bool start(const char* path, const EncoderSettings& settings, QueueMode mode, bool replace);
    /** Ends the recording; the writer thread appends what is queued and finishes the file. */
    void stop();
    /** Offers one NV12 frame of w x h at `time` seconds since the start: w x h luma bytes and
        w x h / 2 bytes of interleaved Cb and Cr, rows top-down. Keeps its top-left film-sized
        part; smaller frames are ignored. */
    void pushFrame(const uint8_t* luma, const uint8_t* chroma, int w, int h, double time);
    /** Offers `frames` interleaved stereo frames that follow the previous ones without a gap,
        from one thread at a time. A live film takes them without a lock, an allocation or a
        system call, dropping (as silence in their place) what finds no room; an offline one
        waits for room. */
    void pushAudio(const float* interleaved, int frames) noexcept;
    /** The longest block pushAudio will be given, when the audio is prepared; the next film's
        audio FIFO holds many of them. Off the audio thread. */
    void prepareAudio(int maxBlockFrames) noexcept;

    /** A stopped film whose file is still being written, or whose result is not yet taken. */
    bool finishing() const;
    /** The oldest result not yet taken, if any. */
    std::optional<FilmResult> takeFinished();
    FilmStats stats() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace lirnfilm
