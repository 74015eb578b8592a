/*
 * Drives an offline job frame by frame through a canvas acting as its film sink. attach makes the
 * canvas clock follow the frame counter. beginFrame feeds the preroll once, then gives each
 * frame's share of the job's audio to the analyzer and keeps it interleaved. push hands that audio
 * and the drawn planes to the recorder and advances the counter; lead-in frames are analysed but
 * never pushed. When the last frame is pushed or the writer stops by itself, the recorder is
 * stopped, and the job is marked done only when collect takes the writer's finished result.
 */
#include "OfflineFilm.h"

#include "OutsideText.h"

#include <chrono>
#include <thread>

namespace lirn
{
namespace
{
constexpr int kBlockSize = 512;
// Features are handed the frame time plus this, so their clock is above 0 from the first frame.
constexpr double kClockOffset = 100.0;
constexpr auto kWriterPoll = std::chrono::milliseconds(5);
} // namespace

OfflineFilm::OfflineFilm(OfflineJob& j, Analyzer& a, HostReadings& h, lirnfilm::VideoRec& r,
                         lirnfilm::FilmKind filmKind, std::vector<unsigned char> overlayBytes,
                         std::string tag)
    : job(j), analyzer(a), host(h), recorder(r), kind(filmKind), overlay(std::move(overlayBytes)),
      comment(std::move(tag))
{
}

void OfflineFilm::attach(Canvas& canvas)
{
    canvas.film = this;
    canvas.frameStep = 1.0 / job.fps;
    // Before the first beginFrame the frame is -1, so the clock reads the offset itself; at 30 fps
    // frame 45 reads 101.5.
    canvas.timeSource = [this] { return kClockOffset + std::max(frame, 0) / double(job.fps); };
}

void OfflineFilm::waitUntilDone()
{
    // collect is what ends the job once the writer finishes, so it must keep being called here;
    // the sleep is skipped when it has just ended the job.
    while (! job.done.load())
    {
        collect();
        if (! job.done.load())
            std::this_thread::sleep_for(kWriterPoll);
    }
}

bool OfflineFilm::beginFrame()
{
    if (job.done.load())
        return false;
    // After the last frame nothing more is drawn; each call only checks whether the writer has
    // finished.
    if (stopping)
    {
        collect();
        return false;
    }
    // The preroll goes to the analysis only: the frame's own feed below resets pending, so the
    // recorder never gets these samples.
    if (frame < 0)
    {
        // The device may run at another rate: the film is measured at the file's.
        analyzer.prepare(job.sampleRate);
        host.blockSize.store(kBlockSize);
        feed(job.preroll);
        frame = 0;
    }
    else if (leadIn())
        frame += 1; // a lead-in frame is never pushed

    // A pushed frame advances the counter in push; a lead-in frame is advanced just above, when
    // the next frame begins.
    setTransport(frame / double(job.fps));
    // Each frame takes the samples between its start and the next one's, so rounding never drifts:
    // at 48000 Hz and 45 fps frame 1 starts at 1067 and frame 2 at 2133, giving 1067 then 1066
    // samples.
    feed(static_cast<int>(offlineFrameStart(frame + 1, job.sampleRate, job.fps) -
                          offlineFrameStart(frame, job.sampleRate, job.fps)));
    return true;
}

void OfflineFilm::setTransport(double t)
{
    // A job with no set tempo uses the beats found in the file when there are any; otherwise the
    // set tempo counts from beat0 seconds.
    if (job.bpm <= 0.0 && job.beats.found())
        host.setFoundClock(job.beats.bpm(t), job.beats.position(t));
    else
        host.setFilmClock(job.bpm, t - job.beat0);
}

void OfflineFilm::feed(int n)
{
    pending = 0;
    if (n <= 0)
        return;
    const auto size = static_cast<size_t>(n);
    // The buffers only grow, so once the largest frame has been seen, feeding allocates nothing
    // more.
    if (L.size() < size)
    {
        L.resize(size);
        R.resize(size);
        interleaved.resize(2 * size);
    }
    // Past the end of the loaded audio this gives silence.
    takeOfflineAudio(job, L.data(), R.data(), n);
    analyzer.channels.store(2);
    analyzer.process(L.data(), R.data(), n);
    for (size_t i = 0; i < size; ++i)
    {
        interleaved[2 * i] = L[i];
        interleaved[2 * i + 1] = R[i];
    }
    pending = n;
}

std::optional<FilmRequest> OfflineFilm::takeStart()
{
    // The overlay is moved into the first request, so only one request is ever made.
    if (requested)
        return std::nullopt;
    requested = true;
    FilmRequest request;
    request.width = job.width;
    request.height = job.height;
    request.overlay = std::move(overlay);
    return request;
}

bool OfflineFilm::open(int width, int height)
{
    lirnfilm::EncoderSettings settings;
    settings.width = width;
    settings.height = height;
    settings.fps = job.fps;
    settings.sampleRate = static_cast<int>(job.sampleRate);
    settings.kind = kind;
    // Cut in runs, so that a part begins where one run would have begun a new run.
    settings.runFrames = lirnfilm::runFrames(job.fps);
    settings.comment = comment;
    if (! recorder.start(outsideBytes(job.outPath).c_str(), settings, lirnfilm::QueueMode::waiting,
                         true))
    {
        end(recorder.error.empty() ? juce::String("the video encoder refused to start")
                                   : outsideText(recorder.error.c_str()));
        return false;
    }
    started = true;
    return true;
}

bool OfflineFilm::recording() const
{
    return recorder.recording.load();
}

void OfflineFilm::push(const FilmPlanes& planes, double)
{
    // Audio goes before its frame; the time counts from the first frame after the lead-in, so with
    // firstFrame 30 at 30 fps frame 30 is at 0 s.
    recorder.pushAudio(interleaved.data(), pending);
    pending = 0;
    recorder.pushFrame(planes.luma.data(), planes.chroma.data(), planes.width, planes.height,
                       (frame - job.firstFrame) / double(job.fps));
    frame += 1;
    // An endFrame of 0 means the whole range; the job stays undone until collect takes the
    // writer's result.
    if (frame >= (job.endFrame > 0 ? job.endFrame : job.totalFrames))
    {
        recorder.stop();
        stopping = true;
    }
}

void OfflineFilm::poll()
{
    // A writer that failed has stopped recording by itself.
    if (started && ! stopping && ! recorder.recording.load())
    {
        recorder.stop();
        stopping = true;
    }
}

void OfflineFilm::cannotDraw(const juce::String& why)
{
    // Once the film has opened or the job has ended, a drawing failure is left to the writer's
    // result.
    if (! started && ! job.done.load())
        end("the canvas cannot draw: " + why);
}

void OfflineFilm::collect()
{
    // The job ends with whatever error text the finished result carries.
    if (const auto result = recorder.takeFinished())
        end(outsideText(result->error.c_str()));
}

void OfflineFilm::end(const juce::String& error)
{
    // The error is stored before done, so a thread that sees done finds it.
    job.error = error;
    job.done.store(true);
}

} // namespace lirn
