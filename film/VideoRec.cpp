#include "VideoRec.h"

#include "AudioFifo.h"
#include "Encoder.h"
#include "FilmFile.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace lirnfilm
{
namespace
{
constexpr size_t kMaxVideoQueue = 4;
// The audio FIFO holds this long at the film's rate, and at least this many of the longest
// blocks: a live writer may stall this long on a frame before audio is dropped.
constexpr double kAudioFifoSeconds = 4.0;
constexpr size_t kAudioFifoBlocks = 16;
// A live writer looks for audio this often, or sooner once a quarter of the FIFO is full: the
// audio thread never wakes it.
constexpr auto kAudioPoll = std::chrono::milliseconds(10);
constexpr size_t kAudioReadFrames = 4096;
// The encoder's video clock.
constexpr double kTicksPerSecond = 600.0;

struct VideoFrame
{
    std::vector<uint8_t> pixels;
    int64_t ticks = 0;
};
} // namespace

struct VideoRec::Impl
{
    // Guards the video queue, the spare frame buffers and the results; never taken by a live
    // film's audio.
    std::mutex lock;
    std::condition_variable wake, room;
    std::deque<VideoFrame> videoQueue;
    std::vector<std::vector<uint8_t>> spareFrames;
    std::deque<FilmResult> results;
    bool running = false;
    bool writing = false;

    std::thread thread;
    std::atomic<bool> audioStarted { false };
    std::atomic<int64_t> framesOffered { 0 }, framesWritten { 0 }, framesDropped { 0 };
    // From the one thread that pushes audio to the writer.
    AudioFifo audio;
    std::atomic<int64_t> audioFramesPushed { 0 }, audioFramesDropped { 0 };
    // Set while a call of pushAudio may touch the FIFO, so that a start never resizes it under
    // that call.
    std::atomic<bool> audioInside { false };
    // The longest block the audio thread offers, from the last prepare.
    std::atomic<int> audioBlockFrames { 0 };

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

    void pushLive(const float* interleaved, int frames) noexcept;
    void pushWaiting(const float* interleaved, int frames);
    /** The writer: everything in the audio FIFO into the encoder, unless it has failed. */
    void encodeAudio(std::vector<float>& scratch, std::string& failure, bool& logged);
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

bool VideoRec::start(const char* path, int width, int height, double sampleRate, int fps, bool mp4,
                     QueueMode mode, bool replace)
{
    EncoderSettings settings;
    settings.width = width;
    settings.height = height;
    settings.fps = fps;
    settings.sampleRate = static_cast<int>(sampleRate);
    settings.kind = mp4 ? FilmKind::mp4 : FilmKind::mov;
    return start(path, settings, mode, replace);
}

bool VideoRec::start(const char* path, const EncoderSettings& settings, QueueMode mode,
                     bool replace)
{
    if (recording.load())
        return false;
    error.clear();
    auto& d = *impl;
    // A call of pushAudio that saw the last film still recording may not have left yet; the
    // next one sees that no film records and touches nothing.
    while (d.audioInside.load())
        std::this_thread::yield();
    if (d.thread.joinable())
        d.thread.join();

    d.width = settings.width / 2 * 2;
    d.height = settings.height / 2 * 2;
    if (path == nullptr || *path == '\0' || d.width < 16 || d.height < 16 || settings.fps <= 0 ||
        settings.sampleRate < 8000)
    {
        error = "the encoder rejected this size or audio format";
        return false;
    }
    d.settings = settings;
    d.settings.width = d.width;
    d.settings.height = d.height;
    d.mode = mode;
    d.replace = replace;
    const char* slow = std::getenv("LIRN_FILM_SLOW_MS");
    d.slowdown =
        std::chrono::milliseconds(slow != nullptr ? std::clamp(std::atoi(slow), 0, 1000) : 0);
    d.finalPath = path;
    d.framesOffered = d.framesWritten = d.framesDropped = 0;
    d.audioFramesPushed = d.audioFramesDropped = 0;
    d.audioStarted = false;
    {
        const std::lock_guard<std::mutex> held(d.lock);
        d.videoQueue.clear();
    }
    d.audio.reset(std::max(static_cast<size_t>(settings.sampleRate * kAudioFifoSeconds),
                           kAudioFifoBlocks * static_cast<size_t>(d.audioBlockFrames.load())));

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
    logLine("[film] started %dx%d @%d sr %d\n", d.width, d.height, settings.fps,
            settings.sampleRate);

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

void VideoRec::prepareAudio(int maxBlockFrames) noexcept
{
    impl->audioBlockFrames.store(std::max(0, maxBlockFrames));
}

void VideoRec::pushAudio(const float* interleaved, int frames) noexcept
{
    auto& d = *impl;
    if (interleaved == nullptr || frames <= 0)
        return;
    // Announced before `recording` is read: see start.
    d.audioInside.store(true);
    if (recording.load())
    {
        if (d.mode == QueueMode::live)
            d.pushLive(interleaved, frames);
        else
            d.pushWaiting(interleaved, frames);
    }
    d.audioInside.store(false);
}

// The audio thread: atomics and a copy, nothing else.
void VideoRec::Impl::pushLive(const float* interleaved, int frames) noexcept
{
    const int64_t start = audioFramesPushed.load(std::memory_order_relaxed);
    // The count advances even for dropped frames, so the audio keeps its place in time.
    audioFramesPushed.store(start + frames, std::memory_order_relaxed);
    if (audio.write(interleaved, static_cast<size_t>(frames), start))
        audioStarted.store(true, std::memory_order_relaxed);
    else
        audioFramesDropped.fetch_add(frames, std::memory_order_relaxed);
}

// An offline feed, never the audio thread: it waits for room, a FIFO at a time.
void VideoRec::Impl::pushWaiting(const float* interleaved, int frames)
{
    const int64_t start = audioFramesPushed.load(std::memory_order_relaxed);
    audioFramesPushed.store(start + frames, std::memory_order_relaxed);
    for (size_t done = 0; done < static_cast<size_t>(frames);)
    {
        const size_t piece = std::min(static_cast<size_t>(frames) - done, audio.capacity());
        {
            std::unique_lock<std::mutex> held(lock);
            room.wait(held, [&] { return audio.writable() >= piece || ! running; });
            if (! running)
                return;
            audio.write(interleaved + 2 * done, piece, start + static_cast<int64_t>(done));
            audioStarted = true;
        }
        wake.notify_one();
        done += piece;
    }
}

void VideoRec::Impl::encodeAudio(std::vector<float>& scratch, std::string& failure, bool& logged)
{
    int64_t start = 0;
    while (const size_t n = audio.read(scratch.data(), kAudioReadFrames, start))
    {
        if (! logged)
        {
            logLine("[film] first audio n=%d\n", static_cast<int>(n));
            logged = true;
        }
        if (failure.empty())
            failure = encoder.audio(scratch.data(), static_cast<int>(n), start);
    }
}

void VideoRec::Impl::writerLoop(VideoRec& owner)
{
    std::vector<float> scratch(2 * kAudioReadFrames);
    std::string failure;
    bool loggedAudio = false;
    // An offline feed wakes the writer for any audio; a live one is polled.
    const size_t audioWake = mode == QueueMode::waiting ? 1 : audio.capacity() / 4;
    for (;;)
    {
        std::optional<VideoFrame> frame;
        bool done = false;
        {
            std::unique_lock<std::mutex> held(lock);
            // Video waits for the first audio, so the video track never starts before it.
            const auto videoReady = [this]
            { return ! videoQueue.empty() && (audioStarted.load() || ! running); };
            wake.wait_for(held, kAudioPoll,
                          [&]
                          { return ! running || videoReady() || audio.readable() >= audioWake; });
            if (videoReady())
            {
                frame = std::move(videoQueue.front());
                videoQueue.pop_front();
            }
            done = ! running && videoQueue.empty();
        }
        // The audio that came before the frame goes first.
        encodeAudio(scratch, failure, loggedAudio);
        {
            // Taken so that a feed waiting for room cannot miss this.
            const std::lock_guard<std::mutex> held(lock);
        }
        room.notify_all();

        if (frame && failure.empty())
        {
            std::this_thread::sleep_for(slowdown);
            const bool later = frame->ticks > encoder.lastTicks();
            const auto* luma = frame->pixels.data();
            failure =
                encoder.video(luma, luma + static_cast<size_t>(width) * static_cast<size_t>(height),
                              frame->ticks);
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
    logLine("[film] finalized %s frames %lld dropped %lld audio %lld dropped %lld\n",
            result.error.empty() ? "ok" : result.error.c_str(),
            static_cast<long long>(framesWritten.load()),
            static_cast<long long>(framesDropped.load()),
            static_cast<long long>(audioFramesPushed.load()),
            static_cast<long long>(audioFramesDropped.load()));

    const std::lock_guard<std::mutex> held(lock);
    results.push_back(std::move(result));
    writing = false;
    spareFrames.clear();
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
