#pragma once

#include "Bar.h"
#include "Canvas.h"
#include "FilmPace.h"
#include "FilmSession.h"
#include "LookAndFeel.h"
#include "OfflineFilm.h"
#include "Prefs.h"
#include "Processor.h"
#include "SongFilm.h"

#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

/** Films: the FILM menu and the film look, the session behind the canvas's film sink, the pace
    and the report of each film, and the offline job's film when the processor has one. */
class FilmControl
{
public:
    FilmControl(juce::Component& window, juce::OpenGLContext& glContext, LirnProcessor& processor,
                lirn::Canvas& canvas, LirnPrefs& prefs, Bar& bar, LirnLookAndFeel& lookAndFeel);

    /** Hands the canvas its film: the offline job's, or the session for the FILM menu. A
        LIRN_FILM in the environment starts one 10-second film. */
    void attach();

    void showMenu();
    /** What the FILM menu's item does (its id). */
    void applyMenuItem(int id);
    /** Asks for a film of a format (0 window size, 1 vertical, 2 square, 3 landscape). */
    void startFilm(int format);
    /** Reports how a film ended: saved (and its folder opened), or why not. */
    void reportFilm(const lirnfilm::FilmResult& result);

    /** The film look's part of the state tree, with LIRN_FILM_LOOK over it. */
    void readState();
    /** The tick at time `now`: the FILM / STOP button, finished films and the pace line. */
    void tick(double now);
    /** Once the offline job is done: its one line on standard error, then the app quits with its
        status. True when the run has ended. */
    bool tickOffline();

    bool filming() const { return isFilming; }

    /** The tiles the window shows, for a film of the song. */
    std::function<std::vector<int>()> shownTiles;

    /** Checks a chosen picture on a thread of its own, never the message thread, since a large
        one takes a while to decode; the tick then keeps it for later films if it decoded, or
        says why not. */
    void takeArtwork(const juce::File& file);

    /** The title item's text: the title, else the loaded file's, else "not set"; cut at 28. */
    static juce::String shownFilmTitle(const juce::String& title, const juce::String& fileTitle);

private:
    juce::String loadedFileTitle() const;
    void editFilmLook();
    void chooseFilmArt();
    void chooseFilmFolder();
    /** Sets the processor's film look and keeps it in the state tree. */
    void storeLook(const LirnProcessor::FilmLook& look);
    void startOfflineFilm();
    /** A film of the loaded file by lirn-render in a shape (1 vertical, 2 square, 3 landscape)
        with the window's tiles, layout and palette and the film look. */
    void startSongFilm(int format);
    /** The bar's line while the song is filmed, and its outcome once it has ended. */
    void tickSongFilm(double now);
    /** Has the tiles of a film of this size leave the look's strip its band. */
    void keepStripClear(int width, int height);
    void startFromEnvironment();
    /** The outcome of a check that takeArtwork started, once there is one. */
    void keepCheckedArtwork();

    juce::Component& window;
    juce::OpenGLContext& glContext;
    LirnProcessor& processor;
    lirn::Canvas& canvas;
    LirnPrefs& prefs;
    Bar& bar;
    LirnLookAndFeel& lookAndFeel;
    FilmSession session { processor };
    /** The film of the processor's offline job, when it has one. */
    std::unique_ptr<lirn::OfflineFilm> offlineFilm;
    std::unique_ptr<juce::FileChooser> chooser;
    bool isFilming = false;
    FilmPace pace;
    SongFilm songFilm;
    juce::File songFilmFile;

    struct ArtworkCheck
    {
        juce::File file;
        juce::String why; // empty when the picture decoded
    };
    std::mutex artworkLock;
    std::optional<ArtworkCheck> checkedArtwork;
    /** Last: it waits for a check under way before anything the check's outcome reaches goes. */
    std::unique_ptr<juce::ThreadPool> artworkChecks;
};
