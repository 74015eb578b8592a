// The FILM menu and the film look: shapes, container, template, title, artwork, mark, folder.
#include "FilmControl.h"

#include "Artwork.h"
#include "ChooserStart.h"
#include "ExternalOpen.h"
#include "FilmLookState.h"
#include "LookPanel.h"
#include "OutputDevice.h"

namespace
{
// Menu item ids. JUCE popup menus use 0 for a dismissed menu, so every id here is positive. Ranges
// follow from the firsts: templates 30 to 33, opacity 38 to 41, song films 51 to 53. The shape ids
// 1 to 3 are the format numbers startFilm passes on.
enum FilmItem
{
    kVertical = 1,
    kSquare = 2,
    kLandscape = 3,
    kWindowSize = 4,
    kChooseFolder = 20,
    kOpenFolder = 21,
    kMp4 = 10,
    kMov = 11,
    kTemplateFirst = 30,
    kTitleArtist = 34,
    kArtwork = 35,
    kRemoveArtwork = 36,
    kMark = 37,
    kOpacityFirst = 38,
    kSongFirst = 50,
};

// Both tables are indexed by the look's templateIndex 0 to 3 in the same order: short names for
// the bar, long ones for the menu.
constexpr const char* kTemplateNames[4] = { "just the visuals", "cover card", "bottom strip",
                                            "title only" };
constexpr const char* kTemplateItems[4] = { "None, just the visuals",
                                            "Cover card  (artwork and title)",
                                            "Bottom strip  (small artwork, title)", "Title only" };
// Item i stands for opacity 1 - 0.25 * i, so item 2 is 0.5.
constexpr const char* kOpacityItems[4] = { "100 %", "75 %", "50 %", "25 %" };
// Longer titles are cut to this many characters and given "...".
constexpr int kShownTitleLength = 28;
// The preference holding the folder the last artwork was chosen in.
constexpr const char* kArtFolderKey = "artDir";

// Shortens the folder shown in the menu. "/home/u/Movies" becomes "~/Movies", while the "/" check
// keeps "/home/u2/films" unchanged. The empty check stops an empty home from matching every path.
juce::String homeAsTilde(const juce::String& path)
{
    const auto home =
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName();
    if (home.isNotEmpty() && (path == home || path.startsWith(home + "/")))
        return "~" + path.substring(home.length());
    return path;
}
} // namespace

// The look's own title wins, then the loaded file's title marked as such, then "not set". The cut
// counts the "(from the file)" suffix, so a 40-character result keeps its first 28 characters and
// ends in "...".
juce::String FilmControl::shownFilmTitle(const juce::String& title, const juce::String& fileTitle)
{
    auto shown = title.isNotEmpty()       ? title
                 : fileTitle.isNotEmpty() ? fileTitle + "  (from the file)"
                                          : juce::String("not set");
    if (shown.length() > kShownTitleLength)
        shown = shown.substring(0, kShownTitleLength) + "...";
    return shown;
}

juce::String FilmControl::loadedFileTitle() const
{
    // Empty outside the standalone app or with nothing loaded. That hides the song film section in
    // showMenu and makes shownFilmTitle fall through to "not set".
    if (! processor.isStandalone() || ! processor.player.loaded.load())
        return {};
    return titleFromFileName(processor.player.copyFileName());
}

void FilmControl::storeLook(const LirnProcessor::FilmLook& look)
{
    // The processor's copy is set first, then the state tree under stateLock, so the running look
    // and the stored one agree.
    processor.setFilmLook(look);
    const juce::ScopedLock sl(processor.stateLock);
    lirn::writeFilmLook(processor.state, look);
}

void FilmControl::startFilm(int format)
{
    // No audio callback, no frames and no sound: the film would come out empty.
    if (lirn::outputMissing(processor))
    {
        bar.flash(juce::String("no film: ") + lirn::kNoOutputDevice, 7.0);
        return;
    }
    // The window's size is in logical pixels and the GL rendering scale turns it into physical
    // ones: 800 by 600 at scale 2 asks for 1600 by 1200.
    const double scale = glContext.getRenderingScale();
    const auto size = lirn::filmSizeFor(format, static_cast<int>(window.getWidth() * scale),
                                        static_cast<int>(window.getHeight() * scale));
    // Halved and doubled to round each side down to even, as FilmSession::request does for the
    // film, so the clear strip is worked out for the size actually recorded: 1081 becomes 1080.
    keepStripClear(size.x / 2 * 2, size.y / 2 * 2);
    // The film is requested even when the artwork fails; only then is the error non-empty.
    const auto artworkError = session.request(format, static_cast<int>(window.getWidth() * scale),
                                              static_cast<int>(window.getHeight() * scale),
                                              lirn::paletteAt(canvas.paletteIndex.load()));
    if (artworkError.isNotEmpty())
    {
        // The film look has let go of the path; the saved state forgets it too.
        storeLook(processor.copyFilmLook());
        bar.flash(artworkError + ", filming without it", 5.0);
    }
}

void FilmControl::keepStripClear(int width, int height)
{
    // Lays out the overlay for the current template at the film's size and keeps its tilesClear on
    // the canvas, rounded to a whole number.
    const auto layout = lirn::overlayLayout(processor.copyFilmLook().templateIndex, width, height);
    canvas.filmTilesClear = juce::roundToInt(layout.tilesClear);
}

void FilmControl::showMenu()
{
    // The FILM button does one of four things: it cancels a running song film, asks a live
    // recording to stop, refuses while a film finishes, and only otherwise opens the menu.
    if (songFilm.state() == SongFilm::State::running)
    {
        songFilm.cancel();
        bar.flash("cancelling the film of the song", 3.0);
        return;
    }
    auto& recorder = processor.recorder;
    if (recorder.recording.load())
    {
        // The stop is a flag, read and cleared by FilmSession::takeStop on the film sink's side.
        processor.filmStopRequest = true;
        return;
    }
    // A new film waits until the last one is finished and reported.
    if (recorder.finishing() || processor.filmStartRequest.load())
    {
        bar.flash("the last film is still being finished", 3.0);
        return;
    }

    // One copy serves the whole menu, so every tick and label shows the same look.
    const auto look = processor.copyFilmLook();

    juce::PopupMenu menu;
    menu.addSectionHeader("FILM THE TILES");
    menu.addItem(kVertical, "9:16  vertical  (Reels, TikTok, Shorts)");
    menu.addItem(kSquare, "1:1  square");
    menu.addItem(kLandscape, "16:9  landscape");
    menu.addItem(kWindowSize, "window size");
    // The song film section appears only when the loaded file gives a title, which needs the
    // standalone app and a loaded file.
    if (! loadedFileTitle().isEmpty())
    {
        // Rendered frame by frame by lirn-render: smooth whatever this machine draws live.
        menu.addSectionHeader("FILM THE WHOLE SONG  (smooth, in the background)");
        menu.addItem(kSongFirst + 1, "9:16  vertical");
        menu.addItem(kSongFirst + 2, "1:1  square");
        menu.addItem(kSongFirst + 3, "16:9  landscape");
    }
    menu.addSeparator();
    const bool mp4 = processor.filmMp4.load();
    // The two containers tick as a pair: exactly one of them follows filmMp4.
    menu.addItem(kMp4, ".mp4  (AAC audio, best for socials)", true, mp4);
    menu.addItem(kMov, ".mov  (lossless PCM audio)", true, ! mp4);
    menu.addSeparator();
    menu.addSectionHeader("TEMPLATE");
    for (int t = 0; t < 4; ++t)
        menu.addItem(kTemplateFirst + t, kTemplateItems[t], true, look.templateIndex == t);
    menu.addItem(kTitleArtist,
                 "Title and artist...   " + shownFilmTitle(look.title, loadedFileTitle()));
    const bool hasArt = look.artPath.isNotEmpty();
    menu.addItem(kArtwork, hasArt ? "Artwork...   " + juce::File(look.artPath).getFileName()
                                  : juce::String("Artwork..."));
    if (hasArt)
    {
        menu.addItem(kRemoveArtwork, "Remove artwork");
        juce::PopupMenu opacity;
        // An opacity item is ticked when the alpha lies within 0.05 of its level. An alpha of 0.72
        // ticks "75 %", and one of 0.6 ticks none.
        for (int i = 0; i < 4; ++i)
            opacity.addItem(kOpacityFirst + i, kOpacityItems[i], true,
                            std::abs(look.artAlpha - (1.0f - 0.25f * i)) < 0.05f);
        menu.addSubMenu("Artwork opacity", opacity);
    }
    menu.addItem(kMark, "Made with LIRN mark", true, look.showMark);
    menu.addSeparator();
    menu.addSectionHeader("SAVE TO  " + homeAsTilde(session.folder().getFullPathName()));
    menu.addItem(kChooseFolder, "Choose folder...");
    menu.addItem(kOpenFolder, "Open films folder");

    // The chosen id goes to applyMenuItem.
    showFromBar(lookAndFeel, menu, bar.filmButton, [this](int id) { applyMenuItem(id); });
}

void FilmControl::applyMenuItem(int id)
{
    // A fresh copy is taken here because the look can change while the menu is open. Branches that
    // change it store it through storeLook. A dismissed menu's id 0 matches no branch.
    auto look = processor.copyFilmLook();

    if (id >= kVertical && id <= kWindowSize)
    {
        // Before the start, which may replace it with what is wrong with the artwork.
        bar.flash("filming in HD, press STOP to finish", 4.0);
        // The window size item becomes format 0; the shapes 1 to 3 pass through as formats.
        startFilm(id == kWindowSize ? 0 : id);
    }
    else if (id > kSongFirst && id <= kSongFirst + 3)
        startSongFilm(id - kSongFirst);
    else if (id == kMp4 || id == kMov)
        processor.filmMp4 = id == kMp4;
    else if (id >= kTemplateFirst && id < kTemplateFirst + 4)
    {
        // Template ids 30 to 33 give indices 0 to 3, matching kTemplateNames.
        look.templateIndex = id - kTemplateFirst;
        storeLook(look);
        bar.flash(juce::String("films: ") + kTemplateNames[look.templateIndex], 3.0);
    }
    else if (id == kTitleArtist)
        editFilmLook();
    else if (id == kArtwork)
        chooseFilmArt();
    else if (id == kRemoveArtwork)
    {
        look.artPath.clear();
        storeLook(look);
        bar.flash("artwork removed", 2.0);
    }
    else if (id == kMark)
    {
        look.showMark = ! look.showMark;
        storeLook(look);
        bar.flash(look.showMark ? "a small LIRN mark goes on your films" : "no mark on your films",
                  3.0);
    }
    else if (id >= kOpacityFirst && id < kOpacityFirst + 4)
    {
        // Id 40 gives 1 - 0.25 * 2 = 0.5, flashed as "artwork at 50 %".
        look.artAlpha = 1.0f - 0.25f * static_cast<float>(id - kOpacityFirst);
        storeLook(look);
        bar.flash("artwork at " + juce::String(juce::roundToInt(look.artAlpha * 100.0f)) + " %",
                  3.0);
    }
    else if (id == kChooseFolder)
        chooseFilmFolder();
    else if (id == kOpenFolder)
    {
        const auto dir = session.folder();
        // Made first, so the folder opens even before any film has been saved to it.
        dir.createDirectory();
        lirn::openFolder(dir);
    }
}

void FilmControl::editFilmLook()
{
    const auto look = processor.copyFilmLook();
    // The panel is prefilled with the loaded file's title when the look has none, so confirming it
    // stores that title.
    const auto title = look.title.isNotEmpty() ? look.title : loadedFileTitle();
    auto panel = std::make_unique<LookPanel>(title, look.artist);
    // The callback checks the window through this SafePointer and does nothing once the window is
    // gone.
    juce::Component::SafePointer<juce::Component> safe(&window);
    panel->onDone = [this, safe](const juce::String& newTitle, const juce::String& artist)
    {
        if (safe == nullptr)
            return;
        // The look is read again when the panel is done rather than taken from the copy made
        // before it opened, so changes made meanwhile, such as new artwork, are kept.
        auto changed = processor.copyFilmLook();
        changed.title = newTitle;
        changed.artist = artist;
        // A title is meant to be seen.
        if (changed.templateIndex == 0)
            changed.templateIndex = 1;
        storeLook(changed);
        bar.flash(newTitle.isEmpty() ? juce::String("no title on films")
                                     : "films carry: " + newTitle,
                  3.0);
    };
    // Inside the window, as every panel: it closes with the editor.
    showPanel(std::move(panel), bar.filmButton);
}

void FilmControl::chooseFilmArt()
{
    // The folder the last picture came from, where the next one most likely is.
    const auto last = prefs.file.getValue(kArtFolderKey);
    // Falls back to the pictures folder when the stored value is not an absolute path or the
    // folder no longer exists, as on first use, when nothing is stored.
    const auto start = juce::File::isAbsolutePath(last) && juce::File(last).isDirectory()
                           ? juce::File(last)
                           : lirn::chooserStart(juce::File::userPicturesDirectory);
    chooser =
        std::make_unique<juce::FileChooser>("Artwork for your films", start, "*.png;*.jpg;*.jpeg");
    // The chooser is this part's, so its callback never outlives it.
    chooser->launchAsync(
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [this](const juce::FileChooser& fc)
        {
            const auto file = fc.getResult();
            // A cancelled chooser gives a default File, and nothing is remembered.
            if (file == juce::File())
                return;
            // The folder is remembered even if the picture then fails its check.
            prefs.file.setValue(kArtFolderKey, file.getParentDirectory().getFullPathName());
            prefs.file.saveIfNeeded();
            takeArtwork(file);
        });
}

void FilmControl::takeArtwork(const juce::File& file)
{
    // One worker thread, made on first use, so pictures are decoded one at a time away from the
    // message thread.
    if (artworkChecks == nullptr)
        artworkChecks = std::make_unique<juce::ThreadPool>(1);
    artworkChecks->addJob(
        [this, file]
        {
            juce::String why;
            // The decoded image is dropped. Only the reason left in why is kept, and
            // keepCheckedArtwork treats an empty reason as a picture that decodes.
            lirnfilm::loadArtwork(file, why);
            const std::lock_guard<std::mutex> hold(artworkLock);
            // A check that finishes before the last one was taken replaces it, so only the latest
            // result is handled.
            checkedArtwork = ArtworkCheck { file, why };
        });
}

void FilmControl::keepCheckedArtwork()
{
    std::optional<ArtworkCheck> check;
    {
        const std::lock_guard<std::mutex> hold(artworkLock);
        // The swap empties checkedArtwork under the lock, so each result is handled once and the
        // bar and look are updated outside the lock.
        check.swap(checkedArtwork);
    }
    if (! check)
        return;
    // Only a picture that decodes is kept for later films.
    const auto name = check->file.getFileName();
    if (check->why.isNotEmpty())
    {
        bar.flash("artwork " + name + ": " + check->why, 5.0);
        return;
    }
    auto look = processor.copyFilmLook();
    look.artPath = check->file.getFullPathName();
    storeLook(look);
    bar.flash("artwork: " + name, 3.0);
}

void FilmControl::chooseFilmFolder()
{
    // Replacing the chooser drops any earlier one and its pending callback.
    chooser =
        std::make_unique<juce::FileChooser>("Where should LIRN save films?", session.folder());
    chooser->launchAsync(juce::FileBrowserComponent::openMode |
                             juce::FileBrowserComponent::canSelectDirectories,
                         [this](const juce::FileChooser& fc)
                         {
                             const auto dir = fc.getResult();
                             // A cancelled or non-folder result leaves the films folder as it was.
                             if (! dir.isDirectory())
                                 return;
                             auto files = processor.copyFilmFiles();
                             files.folder = dir.getFullPathName();
                             processor.setFilmFiles(files);
                             // The folder goes into both the processor's film files, which
                             // session.folder() reads, and the "filmDir" preference.
                             prefs.file.setValue("filmDir", dir.getFullPathName());
                             prefs.file.saveIfNeeded();
                             bar.flash("films go to " + dir.getFileName(), 4.0);
                         });
}
