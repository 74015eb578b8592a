#pragma once

#include "FilmOverlay.h"
#include "FilmSink.h"
#include "Palettes.h"
#include "Processor.h"

#include <juce_core/juce_core.h>

#include <optional>

/** The app's side of filming, behind the canvas's film sink: the editor's requests (the size and
    the overlay, painted on the message thread), the films folder and its names, and the
    processor's recorder, flags and film files. */
class FilmSession : public lirn::FilmSink
{
public:
    /** Live films take a frame as often as a 60 Hz display draws one. */
    static constexpr int kFps = 60;

    explicit FilmSession(LirnProcessor& processor);

    /** Message thread: asks for a film of a format (0 window size, 1 vertical, 2 square,
        3 landscape) at the window's physical size, with its overlay from the film look.
        Returns why the artwork was left out, or empty (see overlayLook). */
    juce::String request(int format, int windowW, int windowH, const lirn::Palette& palette);
    /** The film look as the overlay draws it: the loaded file's name as the default title and
        the artwork decoded. Artwork that cannot be had is taken out of the film look, so no
        later film tries it again, and `artworkError` says why in one line; the film goes on
        without it. Message thread. */
    lirn::OverlayLook overlayLook(juce::String& artworkError);
    /** The chosen films folder, or the default one. */
    juce::File folder() const;
    /** The user's videos folder (XDG's on Linux) and "LIRN" in it. */
    static juce::File defaultFolder();

    std::optional<lirn::FilmRequest> takeStart() override;
    bool takeStop() override;
    bool open(int width, int height) override;
    bool recording() const override;
    void push(const lirn::FilmPlanes& frame, double seconds) override;
    void stop() override;
    void poll() override;

private:
    void reportStartFailure(const juce::String& path, const juce::String& error);

    LirnProcessor& processor;
    juce::CriticalSection lock;
    std::optional<lirn::FilmRequest> pending;
};

/** "LIRN " and the local time as "%Y-%m-%d %H.%M.%S" with ".mp4" or ".mov" in a folder; " 2",
    " 3", ... after the time when that name is taken, so no film is ever overwritten. */
juce::File newFilmFile(const juce::File& folder, const juce::Time& time, bool mp4);

/** The file name of a path without its extension. */
juce::String titleFromFileName(const juce::String& fileName);
