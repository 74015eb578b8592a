// The processor's offline job: its film on the canvas, and the end of the run.
#include "Editor.h"

#include <cstdio>

void LirnEditor::startOfflineFilm()
{
    auto& job = processor.offline;
    std::vector<unsigned char> overlay;
    if (! job.done.load())
    {
        const auto image = lirn::paintFilmOverlay(job.width, job.height, filmSession.overlayLook(),
                                                  lirn::paletteAt(canvas.paletteIndex.load()));
        if (image.isValid())
            overlay = lirn::straightRgba(image);
    }
    // The app's offline films are MPEG-4 whatever the name.
    offlineFilm = std::make_unique<lirn::OfflineFilm>(job, processor.analyzer, processor.host,
                                                      processor.recorder, true, std::move(overlay));
    offlineFilm->attach(canvas);
}

bool LirnEditor::tickOffline()
{
    auto& job = processor.offline;
    if (! job.active.load() || ! job.done.load())
        return false;
    // The job is done only once the writer has finished, so "wrote" means the film exists.
    if (job.error.isEmpty())
        std::fprintf(stderr, "LIRN offline: wrote %s\n", job.outPath.toRawUTF8());
    else
        std::fprintf(stderr, "LIRN offline: %s\n", job.error.toRawUTF8());
    // Stopped so the line is printed once while the quit request is handled.
    stopTimer();
    if (auto* app = juce::JUCEApplicationBase::getInstance())
    {
        app->setApplicationReturnValue(job.error.isEmpty() ? 0 : 1);
        app->systemRequestedQuit();
    }
    return true;
}
