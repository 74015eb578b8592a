// lirn-render: films a range of an audio file headless, one frame after another as fast as the
// machine renders them, with the job the app's offline mode runs; or draws a contact sheet of
// stills of it.
#include "Artwork.h"
#include "AudioFileOpen.h"
#include "ExitStatus.h"
#include "FilmFile.h"
#include "FilmOverlay.h"
#include "HeadlessCanvas.h"
#include "HeadlessRenderer.h"
#include "JobDigest.h"
#include "LibraryLogs.h"
#include "OfflineFilm.h"
#include "OutputTarget.h"
#include "OutsideText.h"
#include "PartRuns.h"
#include "PresetTable.h"
#include "RenderOptions.h"
#include "RenderProgress.h"
#include "RenderReport.h"
#include "SheetRun.h"

#include <juce_events/juce_events.h>

namespace
{
using lirn::render::complain;
using lirn::tools::kExitBadInput;
using lirn::tools::kExitFailure;

// The window the film would be letter-boxed into: nobody sees it, so it is tiny.
constexpr int kTargetSide = 16;
// The overlay template used when no template was asked for but a title, an artist or artwork is
// given.
constexpr int kStripTemplate = 2;

lirn::OverlayLook overlayLook(const lirn::render::Options& o, const juce::Image& artwork)
{
    lirn::OverlayLook look;
    look.title = o.title;
    look.artist = o.artist;
    look.artwork = artwork;
    look.showMark = o.showMark;
    look.artAlpha = o.artworkAlpha;
    look.templateIndex = o.templateIndex;
    // A negative templateIndex means no template was chosen. With only artwork given the index
    // becomes kStripTemplate; with nothing to show it becomes 0.
    if (look.templateIndex < 0)
        look.templateIndex =
            o.title.isNotEmpty() || o.artist.isNotEmpty() || artwork.isValid() ? kStripTemplate : 0;
    return look;
}

std::vector<unsigned char> paintOverlay(const lirn::render::Options& o,
                                        const lirn::OverlayLook& look)
{
    const auto image =
        lirn::paintFilmOverlay(o.film.width, o.film.height, look, lirn::paletteAt(o.palette));
    // An invalid image from paintFilmOverlay gives an empty vector instead of being passed to
    // straightRgba.
    return image.isValid() ? lirn::straightRgba(image) : std::vector<unsigned char>();
}

// Joins part files already rendered into the output, using no JUCE setup or renderer. The mp4
// option picks the joined film's kind.
int join(const lirn::render::Options& o)
{
    std::vector<std::string> parts;
    for (const auto& part : o.joinParts)
        parts.push_back(lirn::systemPath(lirn::fileFromArgument(part)));
    // Set before the join starts, so an ending signal at any point of the write is covered.
    lirnfilm::removeUnfinishedFilmOnSignals();
    const auto joined =
        lirnfilm::joinParts(parts, lirn::systemPath(lirn::fileFromArgument(o.film.out)),
                            o.mp4 ? lirnfilm::FilmKind::mp4 : lirnfilm::FilmKind::mov);
    if (! joined.error.empty())
        return complain(kExitBadInput, lirn::outsideText(joined.error.c_str()));
    lirn::render::reportWritten(o.film.out);
    return 0;
}

// The "comment" of a part: its place in the film and the film's digest.
std::string partLabel(const lirn::render::Options& o, const juce::String& digest)
{
    lirnfilm::PartLabel label;
    label.job = digest.toStdString();
    label.index = o.partIndex;
    label.count = o.partCount;
    label.fps = o.film.fps;
    label.first = o.film.firstFrame;
    label.end = o.film.endFrame;
    label.total = o.film.totalFrames;
    return lirnfilm::partComment(label);
}
} // namespace

// Answers help and usage first. It then takes the first path that applies: list the presets, join
// parts, split the film into parts, draw a contact sheet, or film in this process.
int main(int argc, char* argv[])
{
    lirn::keepLibraryLogsQuiet();
    const auto parsed = lirn::render::parseArguments(lirn::tools::argumentsOf(argc, argv));
    // answerHelpOrUsage returns -1 for a command line to act on, so any status of 0 or more is the
    // exit status.
    if (const int status = lirn::tools::answerHelpOrUsage(
            "lirn-render", parsed.status, parsed.message, lirn::render::usageText());
        status >= 0)
        return status;
    const auto& o = parsed.options;
    if (o.listPresets)
    {
        for (const auto& row : lirn::kPresets)
            std::printf("%s\n", row.name);
        return 0;
    }

    // Joining needs only the part files, so it returns before any film setting below is used.
    if (o.joinParts.size() > 0)
        return join(o);
    if (o.sheet.isEmpty())
    {
        // A split run starts child processes of this program and only follows and joins them, so
        // it returns before JUCE's GUI is set up. chooseJobs returns 1 inside a part, so parts
        // never split again.
        if (const int jobs = lirn::render::chooseJobs(o); jobs > 1)
            return lirn::render::renderInParts(o, jobs);
        // Only a film made in this process gets this handler; a sheet run skips it.
        lirnfilm::removeUnfinishedFilmOnSignals();
    }
    // JUCE's GUI side must be running before the canvas, images and renderer below are made. It
    // shuts down as main returns.
    const juce::ScopedJuceInitialiser_GUI juce;
    if (o.sheet.isNotEmpty())
        return lirn::render::renderSheet(o);
    std::string comment;
    // A part labels its file with its place and the job's digest, which a join checks to refuse
    // parts of another film. A file that cannot be read ends the part with kExitBadInput.
    if (o.partCount > 0)
    {
        juce::String error;
        const auto digest = lirn::render::jobDigest(o, error);
        if (digest.isEmpty())
            return complain(kExitBadInput, error);
        comment = partLabel(o, digest);
    }
    auto job = std::make_unique<lirn::OfflineJob>();
    juce::String error;
    if (! lirn::loadOfflineJob(o.film, *job, error))
        return complain(kExitBadInput, o.film.input + ": " + error);
    // Checked before the work; the recorder replaces the film only once it is finished.
    const auto target =
        lirnfilm::filmTarget(lirn::systemPath(lirn::fileFromArgument(o.film.out)),
                             lirn::systemPath(lirn::fileFromArgument(o.film.input)));
    if (! target.error.empty())
        return complain(kExitBadInput,
                        o.film.out + ": " + juce::String::fromUTF8(target.error.c_str()));
    // outPath takes the path filmTarget resolved, not the text of the output option as typed.
    job->outPath = lirn::outsideText(target.path.c_str());

    juce::Image artwork;
    if (o.artwork.isNotEmpty())
    {
        artwork = lirnfilm::loadArtwork(lirn::fileFromArgument(o.artwork), error);
        if (! artwork.isValid())
            return complain(kExitBadInput, o.artwork + ": " + error);
    }

    auto analysis = std::make_unique<lirn::AnalysisSession>();
    auto canvas = lirn::tools::makeHeadlessCanvas(analysis->source(), o.tiles, o.layout, o.palette);
    // Each canvas setting is stored through its member pointer in kCanvasSettings, taking the
    // value at the same index in o.settings.
    if (o.settings)
        for (int i = 0; i < lirn::kNumCanvasSettings; ++i)
            (canvas.get()->*lirn::kCanvasSettings[i].field)
                .store((*o.settings)[static_cast<size_t>(i)]);
    // The look is built once: its template sets the tiles' clear space here, and it is painted
    // into the film's overlay below.
    const auto look = overlayLook(o, artwork);
    // As in the app's films: the overlay's text never lies over the tiles' figures.
    canvas->filmTilesClear = juce::roundToInt(
        lirn::overlayLayout(look.templateIndex, job->width, job->height).tilesClear);

    lirnfilm::VideoRec recorder;
    // A part is always written as FilmKind::part, whatever the mp4 option says; the choice between
    // mp4 and mov is made at the join.
    const auto kind = o.partCount > 0 ? lirnfilm::FilmKind::part
                                      : (o.mp4 ? lirnfilm::FilmKind::mp4 : lirnfilm::FilmKind::mov);
    lirn::OfflineFilm film(*job, analysis->analyzer, analysis->host, recorder, kind,
                           paintOverlay(o, look), comment);
    // The renderer draws off screen into a kTargetSide square; the film's own size comes from the
    // job.
    lirn::HeadlessRenderer renderer(kTargetSide, kTargetSide);
    if (! renderer.open())
        return complain(kExitFailure,
                        juce::String("headless OpenGL is not available: ") + renderer.error);
    renderer.attach(*canvas);
    film.attach(*canvas);

    // The frames this run films: firstFrame 240 and endFrame 480 give a progress total of 240.
    const int filmed = job->endFrame - job->firstFrame;
    std::optional<lirn::render::Progress> progress;
    // A part shows no progress line of its own. Its PartReport tells the parent, which shows the
    // sum over all parts.
    if (o.partCount == 0)
        progress.emplace(filmed, "frames", job->fps, renderer.rendererName());
    lirn::render::PartReport report(o, renderer.rendererName());
    while (! film.ended())
    {
        renderer.renderFrame();
        // Progress counts from firstFrame and is clamped at 0 while framesDone is still below it.
        // The report gets the raw count and subtracts firstFrame itself.
        if (progress)
            progress->show(std::max(film.framesDone() - job->firstFrame, 0));
        report.show(film.framesDone());
    }
    // Waits for the film's writing to finish before progress is closed and the renderer is
    // detached.
    film.waitUntilDone();
    if (progress)
        progress->finish();
    renderer.detach();
    renderer.close();

    // An error in making the film is held in job->error, so the output is reported as written only
    // when the wait above left it empty.
    if (job->error.isNotEmpty())
        return complain(kExitFailure, job->error);
    lirn::render::reportWritten(o.film.out);
    return 0;
}
