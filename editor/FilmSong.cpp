// A film of the loaded song from the FILM menu: lirn-render films it in the background, on every
// core, with the window's look, while the bar follows it.
#include "FilmControl.h"

#include "ExternalOpen.h"

namespace
{
// A smooth film at the rate lirn-render makes by default; a live film takes what it can get.
constexpr int kSongFps = 30;
// How long each progress line stays up. The tick puts up a new line before it expires.
constexpr double kLineSeconds = 1.0;
} // namespace

void FilmControl::startSongFilm(int format)
{
    // Checked in order: a loaded file, the renderer, the folder. Each failure flashes its reason
    // and returns before a film file is named.
    const auto input = processor.player.loadedFile;
    if (! processor.player.loaded.load() || input == juce::File())
    {
        bar.flash("no film: no file is loaded", 4.0);
        return;
    }
    const auto renderer = SongFilm::findRenderer();
    if (! renderer.existsAsFile())
    {
        bar.flash("no film: lirn-render is not installed beside LIRN", 7.0);
        return;
    }
    const auto folder = session.folder();
    // createDirectory also succeeds when the folder already exists.
    if (! folder.createDirectory())
    {
        bar.flash("no film: cannot make " + folder.getFullPathName(), 7.0);
        return;
    }
    songFilmFile = newFilmFile(folder, juce::Time::getCurrentTime(), processor.filmMp4.load());

    juce::StringArray tiles;
    // Shown tile ids such as "1,3,4", or tile 1 alone when no shownTiles callback is set.
    for (const int id : shownTiles ? shownTiles() : std::vector<int> { 1 })
        tiles.add(juce::String(id));
    const auto look = processor.copyFilmLook();
    // The film look's title comes first, else the file's name without its extension.
    const auto title =
        look.title.isNotEmpty() ? look.title : titleFromFileName(input.getFileName());
    // The duration has three decimals and the opacity two, so 0.75 stays "0.75".
    juce::StringArray args { "--input",         input.getFullPathName(),
                             "--out",           songFilmFile.getFullPathName(),
                             "--dur",           juce::String(processor.player.lengthSeconds(), 3),
                             "--fps",           juce::String(kSongFps),
                             "--film",          juce::String(format),
                             "--tiles",         tiles.joinIntoString(","),
                             "--layout",        juce::String(canvas.layoutIndex.load()),
                             "--palette",       juce::String(canvas.paletteIndex.load()),
                             "--template",      juce::String(look.templateIndex),
                             "--mark",          look.showMark ? "1" : "0",
                             "--artwork-alpha", juce::String(look.artAlpha, 2) };
    // Empty title, artist and artwork are left off rather than passed as empty arguments.
    if (title.isNotEmpty())
        args.addArray({ "--title", title });
    if (look.artist.isNotEmpty())
        args.addArray({ "--artist", look.artist });
    if (look.artPath.isNotEmpty())
        args.addArray({ "--artwork", look.artPath });

    juce::String why;
    if (! songFilm.start(renderer, args, why))
    {
        bar.flash("no film: " + why, 7.0);
        return;
    }
    bar.flash(songFilmMessage(0, 0, 0.0), 3.0);
    // The button now reads STOP; pressing it goes through showMenu, which cancels the running song
    // film.
    bar.filmButton.label = "STOP";
    bar.filmButton.lit = true;
    bar.layout();
    bar.filmButton.repaint();
}

void FilmControl::tickSongFilm(double now)
{
    // Idle does nothing, running updates the progress line, and any other state is reported and
    // then cleared.
    const auto state = songFilm.state();
    if (state == SongFilm::State::idle)
        return;
    if (state == SongFilm::State::running)
    {
        const auto line = songFilmMessage(songFilm.filmed(), songFilm.total(), songFilm.elapsed());
        // Now is split into half seconds and only the odd ones update, so the line changes at most
        // once a second, and only when its text differs: 3.6 s gives 7 and updates, 4.2 s gives 8
        // and waits.
        if (static_cast<juce::int64>(now * 2.0) % 2 == 1 && bar.flashText() != line)
            bar.flash(line, kLineSeconds);
        return;
    }
    // A run marked saved whose file is missing falls through to the failure message.
    if (state == SongFilm::State::saved && songFilmFile.existsAsFile())
    {
        const int frames = songFilm.total();
        // The length follows from the frames at 30 per second: 5400 frames give 180.0 s.
        bar.flash(savedMessage(songFilmFile.getFileName(), frames,
                               frames / static_cast<double>(kSongFps)),
                  5.0);
        lirn::openFolder(songFilmFile.getParentDirectory());
    }
    else if (state == SongFilm::State::cancelled)
        bar.flash("film of the song cancelled", 4.0);
    else
    {
        const auto why = songFilm.message();
        bar.flash("film failed: " + (why.isEmpty() ? juce::String("lirn-render stopped") : why),
                  7.0);
    }
    // The finished run is cleared and the button returns to FILM.
    songFilm.clear();
    bar.filmButton.label = "FILM";
    bar.filmButton.lit = false;
    bar.layout();
    bar.filmButton.repaint();
}
