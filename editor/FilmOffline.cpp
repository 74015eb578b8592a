// The processor's offline job: its film on the canvas, and the end of the run.
#include "FilmControl.h"

#include "AudioFileOpen.h"
#include "FilmFile.h"
#include "OutputTarget.h"
#include "OutsideText.h"

#include <cstdio>

void FilmControl::startOfflineFilm()
{
    auto& job = processor.offline;
    bool mp4 = true;
    if (! job.done.load())
    {
        // lirn-render's own output rules; a job that breaks them ends before its first frame.
        const auto input =
            lirn::fileFromArgument(lirn::environmentPath("LIRN_AUDITION").value_or(juce::String()));
        const auto target = lirnfilm::filmTarget(
            lirn::systemPath(lirn::fileFromArgument(job.outPath)), lirn::systemPath(input));
        if (target.error.empty())
        {
            mp4 = lirnfilm::filmContainer(lirn::outsideBytes(job.outPath)) ==
                  lirnfilm::FilmContainer::mp4;
            job.outPath = lirn::outsideText(target.path.c_str());
        }
        else
        {
            job.error = job.outPath + ": " + juce::String::fromUTF8(target.error.c_str());
            job.done = true;
        }
    }
    std::vector<unsigned char> overlay;
    if (! job.done.load())
    {
        keepStripClear(job.width, job.height);
        juce::String artworkError;
        const auto image =
            lirn::paintFilmOverlay(job.width, job.height, session.overlayLook(artworkError),
                                   lirn::paletteAt(canvas.paletteIndex.load()));
        if (artworkError.isNotEmpty())
            bar.flash(artworkError + ", filming without it", 5.0);
        if (image.isValid())
            overlay = lirn::straightRgba(image);
    }
    // lirn-render's rule for signals: the previous film stays, no partial film is left, and the
    // signal's own status, where JUCE would quit and finish a stub over the previous film.
    if (! job.done.load())
        lirnfilm::removeUnfinishedFilmOnSignals();
    offlineFilm = std::make_unique<lirn::OfflineFilm>(
        job, processor.analyzer, processor.host, processor.recorder,
        mp4 ? lirnfilm::FilmKind::mp4 : lirnfilm::FilmKind::mov, std::move(overlay));
    offlineFilm->attach(canvas);
}

bool FilmControl::tickOffline()
{
    auto& job = processor.offline;
    if (! job.active.load() || ! job.done.load())
        return false;
    // The job is done only once the writer has finished, so "wrote" means the film exists.
    if (job.error.isEmpty())
        std::fprintf(stderr, "LIRN offline: wrote %s\n", lirn::printable(job.outPath).toRawUTF8());
    else
        std::fprintf(stderr, "LIRN offline: %s\n", lirn::printable(job.error).toRawUTF8());
    if (auto* app = juce::JUCEApplicationBase::getInstance())
    {
        app->setApplicationReturnValue(job.error.isEmpty() ? 0 : 1);
        app->systemRequestedQuit();
    }
    return true;
}
