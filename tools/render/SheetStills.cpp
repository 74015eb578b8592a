/*
 * Renders each still of a sheet from a fresh analysis session and canvas on the shared renderer.
 * load prepares a short offline job whose frames end at the still's moment, and loadedAt keeps
 * that job for the next still when its moment is the same. render rewinds the job, feeds its
 * preroll in one piece, and then draws each frame after feeding the samples that lie between that
 * frame's start and the next. The image read back after the last frame is the still.
 */
#include "SheetStills.h"

#include "ExitStatus.h"
#include "HeadlessCanvas.h"

#include <algorithm>
#include <cmath>

namespace lirn::render
{
namespace
{
// Drawn frame by frame before a still's moment: long enough for trails and particles to fill in.
constexpr double kLeadInSeconds = 1.0;
// Stored as the host's block size for every analysis session made here.
constexpr int kBlockSize = 512;
// The film's clock starts here too, so features never see a time at or below 0.
constexpr double kClockStart = 100.0;
} // namespace

SheetStills::SheetStills(const Options& o, HeadlessRenderer& r) : options(o), renderer(r) {}

bool SheetStills::load(double at, juce::String& error)
{
    const int fps = options.film.fps;
    // One second of frames, or fewer near the file's start, and never less than one. At 30 fps a
    // moment at 10 s gives 30 frames, one at 0.5 s gives 15, and one at 0.01 s gives floor(0.3) =
    // 0, which is raised to 1. The 1e-9 keeps a product such as 29.9999999 from being floored to
    // 29.
    const int frames =
        std::max(1, static_cast<int>(std::floor(std::min(kLeadInSeconds, at) * fps + 1e-9)));
    OfflineSettings settings = options.film;
    settings.dur = frames / static_cast<double>(fps);
    // The frames end exactly at the moment; clamped at 0, so with 1 frame at 30 fps a moment at
    // 0.01 s starts at 0.
    settings.start = std::max(0.0, at - settings.dur);
    settings.totalFrames = frames;
    if (! loadOfflineJob(settings, job, error))
        return false;
    jobStart = settings.start;
    return true;
}

void SheetStills::feed(Analyzer& analyzer, int n)
{
    if (n <= 0)
        return;
    // The buffers are resized to the exact count, because the whole of L and R is handed to the
    // analyzer.
    L.resize(static_cast<size_t>(n));
    R.resize(static_cast<size_t>(n));
    takeOfflineAudio(job, L.data(), R.data(), n);
    // Two channels are stored because feed always supplies both L and R.
    analyzer.channels.store(2);
    analyzer.process(L.data(), R.data(), n);
}

void SheetStills::setTransport(HostReadings& host, double seconds) const
{
    // Beat 0 is counted from --start, as in a film of the same range.
    host.setFilmClock(options.film.bpm, seconds - options.film.start - options.film.beat0);
}

StillResult SheetStills::render(const SheetStill& still)
{
    StillResult result;
    // An exact comparison is used, so only stills planned at the very same moment share a loaded
    // job.
    if (still.at != loadedAt)
    {
        // Cleared first, so a failed load cannot leave a job that the next still would take as
        // loaded.
        loadedAt = -1.0;
        if (! load(still.at, result.error))
        {
            result.status = tools::kExitBadInput;
            return result;
        }
        loadedAt = still.at;
    }

    auto analysis = std::make_unique<AnalysisSession>();
    analysis->analyzer.prepare(job.sampleRate);
    analysis->host.blockSize.store(kBlockSize);
    auto canvas =
        tools::makeHeadlessCanvas(analysis->source(), still.tiles, still.layout, still.palette);
    const double step = 1.0 / job.fps;
    canvas->frameStep = step;
    renderer.now = kClockStart;
    renderer.attach(*canvas);
    // The renderer is detached before returning, so it is not left bound to a canvas that cannot
    // draw.
    if (! canvas->ready)
    {
        renderer.detach();
        result.status = tools::kExitFailure;
        result.error = "the canvas cannot draw: " + canvas->gfx.buildError;
        return result;
    }

    // The position goes back to 0 for every still, since a job kept from the previous still has
    // already been fed once.
    job.feedPos = 0;
    feed(analysis->analyzer, job.preroll);
    for (int frame = 0; frame < job.totalFrames; ++frame)
    {
        // The transport is set to this frame's start time before its audio is fed.
        setTransport(analysis->host, jobStart + frame * step);
        // Each frame gets the difference of two frame starts, so the per-frame counts add up
        // without rounding drift.
        feed(analysis->analyzer,
             static_cast<int>(offlineFrameStart(frame + 1, job.sampleRate, job.fps) -
                              offlineFrameStart(frame, job.sampleRate, job.fps)));
        renderer.renderFrame(step);
    }
    // Only the last frame is read back; the earlier frames exist only to build up the canvas's
    // state.
    result.image = renderer.readFrame();
    renderer.detach();
    return result;
}

} // namespace lirn::render
