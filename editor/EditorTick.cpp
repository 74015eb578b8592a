// The 20 Hz tick that polls the processor and the canvas.
#include "Editor.h"
#include "ExternalOpen.h"
#include "StandaloneHooks.h"

// Once the offline run has ended, the timer is stopped and a quit is requested, so nothing else
// runs.
void LirnEditor::timerCallback()
{
    if (tickOffline())
        return;

    const double t = now();
    // Focus is grabbed only once, on the first tick where the editor is showing.
    if (! focusGrabbed && isShowing())
    {
        grabKeyboardFocus();
        focusGrabbed = true;
    }
    // Returns at once after it has succeeded.
    setUpWindow();

    // Display geometry is re-read only every 2 s to keep the tick cheap.
    if (++tickCount % 40 == 0)
    {
        // tickCount rises every tick; 40 ticks at 20 Hz is 2 s.
        const auto size = displaysMaxSize();
        if (size.width != maxSize.width || size.height != maxSize.height)
        {
            maxSize = size;
            // The minimum of 520 x 320 is the same one guardSize enforces.
            setResizeLimits(520, 320, maxSize.width, maxSize.height);
        }
        // The stand-alone hook is polled on the same 2 s cadence, and any text it returns is
        // flashed for 7 s.
        if (isStandalone() && lirnStandaloneTick != nullptr)
            if (const auto message = lirnStandaloneTick(); message.isNotEmpty())
                setFlash(message, 7.0);
    }

    expireFlash(t);
    tickUpdateCheck();
    tickFilm();
    tickSystemAudio(t);

    // The bar is laid out again only when the text changes, since the label's width can change
    // with it.
    const auto presetLabel = presetName.toUpperCase();
    if (presetLabel != presetButton.label)
    {
        presetButton.label = presetLabel;
        layoutBar();
        presetButton.repaint();
    }

    tickAutoCycle();
    if (chromeHidden)
        repaintOverlay(); // its hover hints fade

    if (filming)
    {
        filmPace.update(t, processor.recorder.stats().written);
        const auto line = filmingMessage(filmPace.rate(), FilmSession::kFps);
        // t * 2 truncated is odd in the second half of each second, e.g. t = 10.6 gives 21, so the
        // line refreshes at most once a second and only when it differs.
        if (static_cast<juce::int64>(t * 2.0) % 2 == 1 && flashText != line)
            setFlash(line, 1.0);
    }

    const bool loaded = processor.player.loaded.load();
    // The timeline's visibility follows whether a file is loaded; on a mismatch the layout is
    // redone, but not while the chrome is hidden.
    if (loaded != timeline.isVisible() && ! chromeHidden)
    {
        resized();
        repaint();
    }
    if (loaded)
    {
        if (processor.player.playing.load() != pauseButton.accent)
            updateTransport();
        if (! chromeHidden)
            repaint(0, 0, getWidth(), juce::jmin(34, getHeight()));
    }
    tickSilence(t);
}

void LirnEditor::tickFilm()
{
    // exchange(false) consumes the event, so each event is handled once.
    if (processor.filmEvent.exchange(false))
    {
        auto films = processor.copyFilmFiles();
        if (films.error.isNotEmpty())
        {
            setFlash("film failed: " + films.error, 7.0);
            // The error is cleared and written back so the next event does not report it again.
            films.error.clear();
            processor.setFilmFiles(films);
        }
        // Each film is reported by the path it was written to, whatever started since.
        while (const auto result = processor.recorder.takeFinished())
            reportFilm(*result);
        // A film event ends the filming state; if the recorder is already recording again, the
        // block below restores it on the same tick.
        filming = false;
        filmButton.label = "FILM";
        filmButton.lit = false;
        layoutBar();
        filmButton.repaint();
    }

    if (processor.recorder.recording.load() && ! filming)
    {
        filming = true;
        filmPace.restart();
        filmButton.label = "STOP";
        filmButton.lit = true;
        layoutBar();
        filmButton.repaint();
    }
}

void LirnEditor::tickAutoCycle()
{
    // The canvas changes tiles by itself while auto-cycling; follow it.
    if (canvas.autoBars.load() <= 0)
        return;
    // Runs only while auto-cycling (autoBars above 0).
    std::vector<int> current;
    {
        // The canvas's list is copied under its lock and compared outside it.
        const juce::ScopedLock sl(canvas.lock);
        current = canvas.currentTiles;
    }
    // A list of a different length is not adopted; only a change among the same number of tiles is
    // followed and saved.
    if (current.size() == tiles.size() && current != tiles)
    {
        tiles = current;
        writeState();
        repaintOverlay();
    }
}

void LirnEditor::tickSilence(double t)
{
    // Momentary loudness below -60 counts as silence; silenceSince holds when it began, 0 meaning
    // not silent.
    if (processor.analyzer.momentary.load() < -60.0f)
    {
        if (silenceSince == 0.0)
            silenceSince = t;
    }
    else
    {
        silenceSince = 0.0;
    }
    // Shown only in stand-alone, with the chrome visible, no file loaded and more than 2 s of
    // silence; silence from t = 10 shows at the first tick after 12.
    const bool silent = isStandalone() && ! chromeHidden && ! processor.player.loaded.load() &&
                        silenceSince > 0.0 && t - silenceSince > 2.0;
    if (silent != nothingPlaying)
    {
        nothingPlaying = silent;
        repaintOverlay();
    }
}

void LirnEditor::reportFilm(const lirnfilm::FilmResult& result)
{
    if (! result.error.empty())
    {
        // The recorder has removed what it could not finish; nothing here is ours to delete.
        setFlash("film failed: " + juce::String::fromUTF8(result.error.c_str()), 7.0);
        return;
    }
    const juce::File file(juce::String::fromUTF8(result.path.c_str()));
    // 1000 bytes or less counts as nothing recorded, and such a file is deleted.
    if (! file.existsAsFile() || file.getSize() <= 1000)
    {
        setFlash("film failed, nothing was recorded", 5.0);
        if (file.existsAsFile())
            file.deleteFile();
        return;
    }
    auto text = savedMessage(file.getFileName(), result.framesWritten, result.seconds);
    if (result.framesDropped > 0)
        text << ", " << juce::String(result.framesDropped) << " frames dropped";
    setFlash(text, 5.0);
    // The folder is opened only after a film that was saved.
    lirn::openFolder(file.getParentDirectory());
}
