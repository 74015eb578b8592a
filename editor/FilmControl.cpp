// Films: starting one, following the recorder, reporting how each ended, and the film look's
// place in the state tree.
#include "FilmControl.h"

#include "DevOverrides.h"
#include "ExternalOpen.h"
#include "FilmLookState.h"

FilmControl::FilmControl(juce::Component& w, juce::OpenGLContext& gl, LirnProcessor& p,
                         lirn::Canvas& c, LirnPrefs& pr, Bar& b, LirnLookAndFeel& laf)
    : window(w), glContext(gl), processor(p), canvas(c), prefs(pr), bar(b), lookAndFeel(laf)
{
    // The film folder stored in the prefs is handed to the processor as soon as this object is
    // built.
    auto films = processor.copyFilmFiles();
    films.folder = prefs.file.getValue("filmDir", {});
    processor.setFilmFiles(films);
}

void FilmControl::attach()
{
    // An offline job gets the canvas instead of the session, and no environment-driven film starts
    // then.
    if (processor.offline.active.load())
    {
        startOfflineFilm();
        return;
    }
    canvas.film = &session;
    startFromEnvironment();
}

void FilmControl::readState()
{
    juce::ValueTree state;
    {
        const juce::ScopedLock sl(processor.stateLock);
        state = processor.state.createCopy();
    }
    // A state that never stored one keeps the processor's.
    auto look = lirn::hasFilmLook(state) ? lirn::readFilmLook(state) : processor.copyFilmLook();
    applyFilmLookEnv(look);
    storeLook(look);
}

void FilmControl::startFromEnvironment()
{
    const auto env = lirn::environmentText("LIRN_FILM");
    if (! env)
        return;
    // The format is clamped to 0..3; text that is not a number reads as 0, window size.
    const int format = juce::jlimit(0, 3, env->getIntValue());
    // Both delayed calls check that the window still exists before touching this object.
    juce::Component::SafePointer<juce::Component> safe(&window);
    // One 10-second film without user action, for scripted checks.
    juce::Timer::callAfterDelay(2500,
                                [this, safe, format]
                                {
                                    if (safe != nullptr)
                                        startFilm(format);
                                });
    // The stop is asked for through the processor's flag 12.5 s in, 10 s after the start.
    juce::Timer::callAfterDelay(12500,
                                [this, safe]
                                {
                                    if (safe != nullptr)
                                        processor.filmStopRequest = true;
                                });
}

void FilmControl::tick(double now)
{
    // The outcome of an artwork check is picked up first on every tick.
    keepCheckedArtwork();
    if (processor.filmEvent.exchange(false))
    {
        // exchange(false) consumes the event; the error is cleared and written back so it is
        // reported only once.
        auto films = processor.copyFilmFiles();
        if (films.error.isNotEmpty())
        {
            bar.flash("film failed: " + films.error, 7.0);
            films.error.clear();
            processor.setFilmFiles(films);
        }
        // Each film is reported by the path it was written to, whatever started since.
        while (const auto result = processor.recorder.takeFinished())
            reportFilm(*result);
        // A film event ends the filming state; if the recorder is already recording again, the
        // block below restores it on the same tick.
        isFilming = false;
        bar.filmButton.label = "FILM";
        bar.filmButton.lit = false;
        bar.layout();
        bar.filmButton.repaint();
    }

    if (processor.recorder.recording.load() && ! isFilming)
    {
        isFilming = true;
        pace.restart();
        bar.filmButton.label = "STOP";
        bar.filmButton.lit = true;
        bar.layout();
        bar.filmButton.repaint();
    }

    // The song film is followed on every tick, filming or not.
    tickSongFilm(now);
    if (isFilming)
    {
        pace.update(now, processor.recorder.stats().written);
        const auto line = filmingMessage(pace.rate(), FilmSession::kFps);
        // The same half-second parity as elsewhere: the pace line refreshes at most once a second,
        // and only when its text changed.
        if (static_cast<juce::int64>(now * 2.0) % 2 == 1 && bar.flashText() != line)
            bar.flash(line, 1.0);
    }
}

void FilmControl::reportFilm(const lirnfilm::FilmResult& result)
{
    if (! result.error.empty())
    {
        // The recorder has removed what it could not finish; nothing here is ours to delete.
        bar.flash("film failed: " + lirn::outsideText(result.error.c_str()), 7.0);
        return;
    }
    const juce::File file(lirn::outsideText(result.path.c_str()));
    // 1000 bytes or less counts as nothing recorded, and such a file is deleted.
    if (! file.existsAsFile() || file.getSize() <= 1000)
    {
        bar.flash("film failed, nothing was recorded", 5.0);
        if (file.existsAsFile())
            file.deleteFile();
        return;
    }
    auto text = savedMessage(file.getFileName(), result.framesWritten, result.seconds);
    if (result.framesDropped > 0)
        text << ", " << juce::String(result.framesDropped) << " frames dropped";
    bar.flash(text, 5.0);
    // The folder is opened only for a saved film; whether it opened is not checked.
    lirn::openFolder(file.getParentDirectory());
}
