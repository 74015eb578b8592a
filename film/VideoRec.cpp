#include "VideoRec.h"

#include "Encoder.h"
#include "FilmFile.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace lirnfilm
{
namespace
{
constexpr size_t kMaxVideoQueue = 4;
constexpr size_t kMaxAudioQueue = 8192;
constexpr int64_t kMaxBitRate = 30000000;
// The encoder's video clock.
constexpr double kTicksPerSecond = 600.0;

struct VideoFrame
{
    std::vector<uint8_t> pixels;
    int64_t ticks = 0;
};

struct AudioChunk
{
    std::vector<float> samples;
    int64_t startFrame = 0;
};
} // namespace

struct VideoRec::Impl
{
    // Guards both queues, the spare frame buffers and the results.
    std::mutex lock;
    std::condition_variable wake, room;
    std::deque<VideoFrame> videoQueue;
    std::deque<AudioChunk> audioQueue;
    std::vector<std::vector<uint8_t>> spareFrames;
    std::vector<std::vector<float>> spareChunks;
    std::deque<FilmResult> results;
    bool running = false;
    bool writing = false;

    std::thread thread;
    std::atomic<bool> audioStarted { false };
    std::atomic<int64_t> framesOffered { 0 }, framesWritten { 0 }, framesDropped { 0 };
    // Written by the one thread that pushes audio.
    std::atomic<int64_t> audioFramesPushed { 0 };

    // Fixed while a film records.
    int width = 0, height = 0;
    QueueMode mode = QueueMode::live;
    EncoderSettings settings;
    std::string temporaryPath, finalPath;
    bool replace = true;
    /** A pause before each frame is encoded, from `LIRN_FILM_SLOW_MS`: checks that slow
        encoding costs a waiting film no frame. */
    std::chrono::milliseconds slowdown { 0 };
    Encoder encoder;

    void writerLoop(VideoRec& owner);
    void finalise(const std::string& failure);
};

VideoRec::VideoRec() : impl(std::make_unique<Impl>()) {}

VideoRec::~VideoRec()
{
    stop();
    if (impl->thread.joinable())
        impl->thread.join();
}

int64_t VideoRec::videoBitRate(int width, int height)
{
    return std::min<int64_t>(9LL * width * height, kMaxBitRate);
}

int VideoRec::audioBitRate(double sampleRate)
{
    return sampleRate <= 24000 ? 96000 : (sampleRate <= 32000 ? 128000 : 256000);
}

bool VideoRec::start(const char* path, int width, int height, double sampleRate, int fps, bool mp4,
                     QueueMode mode, bool replace)
{
    if (recording.load())
        return false;
    error.clear();
    auto& d = *impl;
    if (d.thread.joinable())
        d.thread.join();

    d.width = width / 2 * 2;
    d.height = height / 2 * 2;
    if (path == nullptr || *path == '\0' || d.width < 16 || d.height < 16 || fps <= 0 ||
        sampleRate < 8000)
    {
        error = "the encoder rejected this size or audio format";
        return false;
    }
    d.settings = { d.width, d.height, fps, static_cast<int>(sampleRate), mp4 };
    d.mode = mode;
    d.replace = replace;
    const char* slow = std::getenv("LIRN_FILM_SLOW_MS");
    d.slowdown =
        std::chrono::milliseconds(slow != nullptr ? std::clamp(std::atoi(slow), 0, 1000) : 0);
    d.finalPath = path;
    d.framesOffered = d.framesWritten = d.framesDropped = 0;
    d.audioFramesPushed = 0;
    d.audioStarted = false;
    {
        const std::lock_guard<std::mutex> held(d.lock);
        d.videoQueue.clear();
        d.audioQueue.clear();
    }

    d.temporaryPath = createTemporaryBeside(d.finalPath, error);
    if (d.temporaryPath.empty())
        return false;
    if (auto failure = d.encoder.open(d.temporaryPath, d.settings); ! failure.empty())
    {
        logLine("[film] start FAILED: %s\n", failure.c_str());
        d.encoder.abandon();
        std::remove(d.temporaryPath.c_str());
        error = failure;
        return false;
    }
    logLine("[film] started %dx%d @%d sr %.0f\n", d.width, d.height, fps, sampleRate);

    {
        const std::lock_guard<std::mutex> held(d.lock);
        d.running = true;
        d.writing = true;
    }
    finished = false;
    recording = true;
    d.thread = std::thread([this] { impl->writerLoop(*this); });
    return true;
}

void VideoRec::stop()
{
    recording = false;
    {
        const std::lock_guard<std::mutex> held(impl->lock);
        impl->running = false;
    }
    impl->wake.notify_all();
    impl->room.notify_all();
}

void VideoRec::pushFrame(const uint8_t* luma, const uint8_t* chroma, int w, int h, double time)
{
    auto& d = *impl;
    if (! recording.load() || luma == nullptr || chroma == nullptr || w < d.width || h < d.height)
        return;
    d.framesOffered += 1;

    std::vector<uint8_t> buffer;
    {
        std::unique_lock<std::mutex> held(d.lock);
        if (d.mode == QueueMode::waiting)
            d.room.wait(held, [&d] { return d.videoQueue.size() < kMaxVideoQueue || ! d.running; });
        if (d.videoQueue.size() >= kMaxVideoQueue || ! d.running)
        {
            d.framesDropped += 1;
            return;
        }
        if (! d.spareFrames.empty())
        {
            buffer = std::move(d.spareFrames.back());
            d.spareFrames.pop_back();
        }
    }

    // The film-sized top left of both planes, packed: the render thread's only work on a frame.
    const auto filmW = static_cast<size_t>(d.width), filmH = static_cast<size_t>(d.height);
    buffer.resize(filmW * filmH * 3 / 2);
    for (size_t r = 0; r < filmH; ++r)
        std::memcpy(buffer.data() + filmW * r, luma + static_cast<size_t>(w) * r, filmW);
    for (size_t r = 0; r < filmH / 2; ++r)
        std::memcpy(buffer.data() + filmW * (filmH + r), chroma + static_cast<size_t>(w) * r,
                    filmW);

    {
        const std::lock_guard<std::mutex> held(d.lock);
        // Only this thread adds frames, so there is still room.
        d.videoQueue.push_back(
            { std::move(buffer), static_cast<int64_t>(time * kTicksPerSecond + 0.5) });
    }
    d.wake.notify_one();
}

void VideoRec::pushAudio(const float* interleaved, int frames) noexcept
{
    auto& d = *impl;
    if (! recording.load() || interleaved == nullptr || frames <= 0)
        return;
    const int64_t startFrame = d.audioFramesPushed.load();
    // The count advances even for a dropped chunk, so the audio keeps its place in time.
    d.audioFramesPushed.store(startFrame + frames);

    // A buffer the writer has given back, so that once they have grown nothing is allocated.
    AudioChunk chunk;
    {
        const std::lock_guard<std::mutex> held(d.lock);
        if (! d.running || (d.mode == QueueMode::live && d.audioQueue.size() >= kMaxAudioQueue))
            return;
        if (! d.spareChunks.empty())
        {
            chunk.samples = std::move(d.spareChunks.back());
            d.spareChunks.pop_back();
        }
    }
    try
    {
        chunk.samples.assign(interleaved, interleaved + 2 * static_cast<size_t>(frames));
    }
    catch (const std::bad_alloc&)
    {
        return;
    }
    chunk.startFrame = startFrame;
    {
        std::unique_lock<std::mutex> held(d.lock);
        if (d.mode == QueueMode::waiting)
            d.room.wait(held, [&d] { return d.audioQueue.size() < kMaxAudioQueue || ! d.running; });
        if (d.audioQueue.size() >= kMaxAudioQueue || ! d.running)
            return;
        d.audioQueue.push_back(std::move(chunk));
        d.audioStarted = true;
    }
    d.wake.notify_one();
}

void VideoRec::Impl::writerLoop(VideoRec& owner)
{
    std::deque<AudioChunk> audio;
    std::string failure;
    bool loggedAudio = false;
    for (;;)
    {
        std::optional<VideoFrame> frame;
        bool done = false;
        {
            std::unique_lock<std::mutex> held(lock);
            // Video waits for the first audio, so the video track never starts before it.
            const auto videoReady = [this]
            { return ! videoQueue.empty() && (audioStarted.load() || ! running); };
            wake.wait(held, [&] { return ! running || ! audioQueue.empty() || videoReady(); });
            audio.swap(audioQueue);
            if (videoReady())
            {
                frame = std::move(videoQueue.front());
                videoQueue.pop_front();
            }
            done = ! running && audioQueue.empty() && videoQueue.empty();
        }
        room.notify_all();

        if (! audio.empty() && ! loggedAudio)
        {
            logLine("[film] first audio n=%d\n",
                    static_cast<int>(audio.front().samples.size() / 2));
            loggedAudio = true;
        }
        for (const auto& chunk : audio)
            if (failure.empty())
                failure =
                    encoder.audio(chunk.samples.data(), static_cast<int>(chunk.samples.size() / 2),
                                  chunk.startFrame);
        if (! audio.empty())
        {
            // The buffers go back to the audio thread, which then allocates nothing.
            const std::lock_guard<std::mutex> held(lock);
            for (auto& chunk : audio)
                spareChunks.push_back(std::move(chunk.samples));
        }
        audio.clear();
        if (frame && failure.empty())
        {
            std::this_thread::sleep_for(slowdown);
            const bool later = frame->ticks > encoder.lastTicks();
            const auto* luma = frame->pixels.data();
            failure = encoder.video(
                luma, luma + static_cast<size_t>(width) * static_cast<size_t>(height), frame->ticks);
            (later ? framesWritten : framesDropped) += 1;
        }
        if (frame)
        {
            const std::lock_guard<std::mutex> held(lock);
            spareFrames.push_back(std::move(frame->pixels));
        }

        if (! failure.empty() && owner.recording.exchange(false))
        {
            // A film that cannot be written stops here; what is queued is thrown away.
            logLine("[film] write FAILED: %s\n", failure.c_str());
            {
                const std::lock_guard<std::mutex> held(lock);
                running = false;
                videoQueue.clear();
                audioQueue.clear();
            }
            room.notify_all();
            done = true;
        }
        if (done)
            break;
    }
    finalise(failure);
    owner.finished = true;
}

void VideoRec::Impl::finalise(const std::string& failure)
{
    FilmResult result;
    result.path = finalPath;
    result.framesWritten = framesWritten.load();
    result.framesDropped = framesDropped.load();
    if (framesWritten.load() > 0)
        result.seconds = encoder.lastTicks() / kTicksPerSecond + 1.0 / settings.fps;
    result.error = failure;
    if (failure.empty())
        result.error = encoder.finish();
    else
        encoder.abandon();

    if (result.error.empty())
    {
        const auto written = moveIntoPlace(temporaryPath, finalPath, replace, result.error);
        if (! written.empty())
            result.path = written;
    }
    else
    {
        // An unfinished film is removed, not left looking like one.
        std::remove(temporaryPath.c_str());
    }
    logLine("[film] finalized %s frames %lld dropped %lld audio %lld\n",
            result.error.empty() ? "ok" : result.error.c_str(),
            static_cast<long long>(framesWritten.load()),
            static_cast<long long>(framesDropped.load()),
            static_cast<long long>(audioFramesPushed));

    const std::lock_guard<std::mutex> held(lock);
    results.push_back(std::move(result));
    writing = false;
    spareFrames.clear();
    spareChunks.clear();
}

bool VideoRec::finishing() const
{
    if (recording.load())
        return false;
    const std::lock_guard<std::mutex> held(impl->lock);
    return impl->writing || ! impl->results.empty();
}

std::optional<FilmResult> VideoRec::takeFinished()
{
    const std::lock_guard<std::mutex> held(impl->lock);
    if (impl->results.empty())
        return std::nullopt;
    auto result = std::move(impl->results.front());
    impl->results.pop_front();
    return result;
}

FilmStats VideoRec::stats() const
{
    return { impl->framesOffered.load(), impl->framesWritten.load(), impl->framesDropped.load() };
}

} // namespace lirnfilm
