#pragma once

#include "BarButton.h"
#include "Canvas.h"
#include "ExternalOpen.h"
#include "FilmPace.h"
#include "FilmSession.h"
#include "LookAndFeel.h"
#include "OfflineFilm.h"
#include "Palettes.h"
#include "Prefs.h"
#include "Processor.h"
#include "TileOverlay.h"
#include "Timeline.h"
#include "UpdateRequests.h"
#include "UpdateRules.h"
#include "UserPresets.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <memory>
#include <vector>

/** Minutes and seconds of a time: 65.7 gives 1:05; negative times give 0:00. */
juce::String mmss(double seconds);

/** The plug-in's window: the OpenGL canvas, the tile overlay and a bar of text buttons on top.
    Its members are public because the overlay, the panels and the menus work on them. */
class LirnEditor : public juce::AudioProcessorEditor,
                   public juce::FileDragAndDropTarget,
                   public juce::ChangeListener,
                   public juce::Timer
{
public:
    using UpdateInfo = lirn::UpdateInfo;

    /** A width and a height in logical pixels. */
    struct Extent
    {
        int width = 0, height = 0;
    };

    explicit LirnEditor(LirnProcessor& processor);
    ~LirnEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    /** Places the bar buttons; called on resize and whenever a label changes. */
    void layoutBar();
    /** Shows a one-line message in the bar for some seconds. */
    void setFlash(const juce::String& text, double seconds);
    /** Clears an expired flash message; true when it did. */
    bool expireFlash(double nowSeconds);
    void setPinned(bool pin, bool quiet);
    /** Shrinks a window that outgrew its display, a bounded number of times. */
    void guardSize();

    // Editor state (preferences and the state tree).
    void readState();
    void writeState();
    // Presets, layouts and palettes.
    void applyPreset(int index);
    void stepPreset(int direction);
    void applyLayout(int index);
    void setPalette(int index);
    void cycleAuto();
    /** Hands `tiles` to the canvas under its lock. */
    void sendTiles();
    /** The AUTO button's label and accent for the canvas's auto-cycle period. */
    void showAutoMode();
    void showPresetMenu();
    void showLayoutMenu();
    void showPaletteMenu();
    // User presets: the listing's entries name the files that load and delete act on.
    juce::File presetDir() const;
    std::vector<lirn::PresetFile> userPresets() const;
    void savePresetAs();
    void saveUserPreset(const juce::String& name);
    /** False, with a flash, when the file cannot be read; nothing changes then. */
    bool loadUserPreset(const lirn::PresetFile& preset);
    void deleteUserPreset(const lirn::PresetFile& preset);
    // Panels.
    void showSettings();
    void showAbout();
    /** The update part of the About panel: "not checked yet", "up to date", a new version, or
        why checks are off. */
    juce::String updateStatus() const;
    // Sources and transport.
    void applySource(int source, bool quiet);
    void updateTransport();
    void openFile();
    void loadFile(const juce::File& file);
    static bool isAudioFile(const juce::String& path);
    /** The open dialog's patterns: every accepted extension in lower and upper case. */
    static juce::String audioFilePatterns();
    /** The PAUSE / PLAY button and the space key. */
    void togglePlayback();
    /** The EJECT button: back to the live source. */
    void ejectFile();
    // Film and update check.
    void showFilmMenu();
    /** What the FILM menu's item does (its id). */
    void applyFilmMenuItem(int id);
    /** Asks for a film of a format (0 window size, 1 vertical, 2 square, 3 landscape). */
    void startFilm(int format);
    void editFilmLook();
    void chooseFilmArt();
    void chooseFilmFolder();
    void applyFilmLookEnv(LirnProcessor::FilmLook& look);
    /** Reports how a film ended: saved (and its folder opened), or why not. */
    void reportFilm(const lirnfilm::FilmResult& result);
    /** The title item's text: the title, else the loaded file's, else "not set"; cut at 28. */
    static juce::String shownFilmTitle(const juce::String& title, const juce::String& fileTitle);
    /** The loaded file's name without its extension, in the stand-alone application. */
    juce::String loadedFileTitle() const;
    // Update check.
    /** Asks the update endpoint for a newer release, or uses the cached answer when the last
        check is less than six hours old. A manual check always asks and reports its outcome. */
    void checkForUpdate(bool manual);
    /** Applies an answer (fresh or cached): an "ok" one sets `update` and the UPDATE button. */
    void applyUpdateInfo(const juce::var& json);
    void showUpdateMenu();
    /** The UPDATE menu: notes, downloads, the release page and skipping the version. */
    juce::PopupMenu updateMenu() const;
    /** What the UPDATE menu's item does (its id). */
    void applyUpdateMenuItem(int id);
    /** Takes the answer of the request this editor waits for, once it is in. */
    void tickUpdateCheck();
    /** Why this editor makes no update requests; empty when it does. */
    juce::String updateChecksOff() const;

    /** True in the stand-alone application, false in every plug-in host. */
    bool isStandalone() const;
    /** The high-resolution clock in seconds. */
    static double now();
    /** A palette colour as an opaque colour, components rounded to the nearest byte. */
    static juce::Colour toColour(const lirn::RGB& c);
    /** The largest user-area width and height over all displays, or 3840 by 2160. */
    static Extent displaysMaxSize();

    LirnProcessor& processor;
    juce::SharedResourcePointer<LirnPrefs> prefs;
    lirn::Canvas canvas;
    FilmSession filmSession { processor };
    /** The film of the processor's offline job, when it has one. */
    std::unique_ptr<lirn::OfflineFilm> offlineFilm;
    bool chromeHidden = false;
    std::vector<int> tiles { 1 };
    UpdateInfo update;
    bool updateAvailable = false;
    juce::SharedResourcePointer<UpdateRequests> updateRequests;
    /** The request whose answer this editor waits for; 0 for none. */
    int updateRequestId = 0;
    /** Whether the awaited answer reports its outcome (a manual check asked for it). */
    bool updateReportDue = false;
    /** How long a request may take to connect, and to stall while it reads. */
    int updateTimeoutMs = 8000;
    /** Opens a vetted https URL in the browser; tests put a recorder in its place. */
    std::function<bool(const juce::String&)> openWebPage { lirn::openUrl };
    Extent maxSize;
    int guardCount = 0;
    double guardWindowStart = 0.0;
    BarButton updateButton { "UPDATE" };
    bool dragOver = false;
    bool nothingPlaying = false;
    LirnLookAndFeel lookAndFeel;
    juce::OpenGLContext glContext;
    TileOverlay overlay { this };
    BarButton prevButton { "<" }, nextButton { ">" }, presetButton { "CONTROL ROOM" },
        layoutButton { "LAYOUT" }, paletteButton { "PALETTE" }, autoButton { "AUTO" },
        filmButton { "FILM" }, hideButton { "HIDE" }, settingsButton { "SETTINGS" },
        aboutButton { "?" }, pauseButton { "PAUSE" }, ejectButton { "EJECT" },
        sourceButton { "INPUT" }, pinButton { "PIN" };
    Timeline timeline { this };
    std::unique_ptr<juce::FileChooser> chooser;
    double silenceSince = 0.0;
    bool focusGrabbed = false;
    int tickCount = 0;
    juce::String presetName { "control room" };
    juce::String flashText;
    double flashUntil = 0.0;
    bool filming = false;
    FilmPace filmPace;
    double systemStartedAt = 0.0;
    bool systemHintShown = false;
    bool pinned = false;
    juce::Rectangle<int> savedWindowBounds;
    bool windowSetUp = false;

    /** Shows or hides the bar and the overlays; showing takes the keyboard focus. */
    void showChrome(bool show);
    // The tile menu.
    /** Opens the menu that changes a tile's content at a point on the screen. */
    void showTileMenu(int tile, juce::Point<int> screenPosition);
    /** Applies a tile menu's result: a visual for 1..42, a meter for 1000..1013. */
    void applyTileMenuResult(int tile, int result);
    /** The name a content id shows under: its visual's or meter's, else "empty". */
    juce::String contentName(int id) const;

private:
    void applyDeveloperOverrides();
    void startFilmFromEnvironment();
    /** Films the processor's offline job instead of serving the film menu. */
    void startOfflineFilm();
    /** Once the offline job is done: its one line on standard error, then the app quits with its
        status. True when the run has ended. */
    bool tickOffline();
    void setButtonVisibility();
    /** The palette's accent on the twelve bar buttons that follow it. */
    void colourButtons(int palette);
    /** Shows a panel in a call-out bubble pointing at a bar button. */
    void showPanel(std::unique_ptr<juce::Component> panel, juce::Component& button);
    void paintFlash(juce::Graphics& g, int left, int edge);
    bool paintFileInfo(juce::Graphics& g, int edge);
    void repaintOverlay() { overlay.repaint(); }
    juce::DocumentWindow* documentWindow() const;
    /** Once shown in the stand-alone window: title-bar buttons and the stored pinned mode. */
    void setUpWindow();
    void tickFilm();
    void tickAutoCycle();
    void tickSilence(double nowSeconds);
    /** Follows a change of the default output and hints once when no audio arrives. */
    void tickSystemAudio(double nowSeconds);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LirnEditor)
};
