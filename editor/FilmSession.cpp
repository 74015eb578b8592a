/*
 * Sits between the editor and the processor's recorder. On the message thread, request paints the
 * overlay, parks a FilmRequest under a lock and then raises processor.filmStartRequest. On the
 * sink side, takeStart collects that request, open starts the recorder on a fresh numbered file in
 * the films folder, push feeds frames, and stop ends it. Start and stop requests are one-shot
 * flags cleared by exchange, so each is acted on once. Failures and finished films go back to the
 * editor through the processor's film files and its filmEvent flag.
 */
#include "FilmSession.h"

#include "Artwork.h"
#include "DeveloperFiles.h"

namespace
{
// After the plain name, at most 998 numbered names are tried.
constexpr int kMaxNumberedNames = 999;
} // namespace

FilmSession::FilmSession(LirnProcessor& p) : processor(p) {}

juce::File FilmSession::defaultFolder()
{
    return juce::File::getSpecialLocation(juce::File::userMoviesDirectory).getChildFile("LIRN");
}

juce::File FilmSession::folder() const
{
    const auto chosen = processor.copyFilmFiles().folder;
    return chosen.isEmpty() ? defaultFolder() : juce::File(chosen);
}

juce::String titleFromFileName(const juce::String& fileName)
{
    return juce::File::createFileWithoutCheckingPath(fileName).getFileNameWithoutExtension();
}

juce::File newFilmFile(const juce::File& folder, const juce::Time& time, bool mp4)
{
    // The time has one-second resolution, so a second film in the same second becomes "... 2".
    const auto stem = "LIRN " + time.formatted("%Y-%m-%d %H.%M.%S");
    const juce::String ext = mp4 ? ".mp4" : ".mov";
    auto file = folder.getChildFile(stem + ext);
    for (int n = 2; file.exists() && n <= kMaxNumberedNames; ++n)
        file = folder.getChildFile(stem + " " + juce::String(n) + ext);
    return file;
}

lirn::OverlayLook FilmSession::overlayLook(juce::String& artworkError)
{
    auto film = processor.copyFilmLook();
    lirn::OverlayLook look;
    look.templateIndex = film.templateIndex;
    look.title = film.title;
    look.artist = film.artist;
    look.showMark = film.showMark;
    look.artAlpha = film.artAlpha;
    // The file's title only fills the overlay; it is not written into the film look.
    if (look.title.isEmpty() && processor.player.loaded.load())
        look.title = titleFromFileName(processor.player.copyFileName());
    artworkError.clear();
    if (film.artPath.isNotEmpty())
    {
        // This preset reason stands when the path is relative, since loadArtwork is not called
        // then.
        juce::String why = "not a full path";
        if (juce::File::isAbsolutePath(film.artPath))
            look.artwork = lirnfilm::loadArtwork(juce::File(film.artPath), why);
        if (! look.artwork.isValid())
        {
            artworkError = "artwork " +
                           juce::File::createFileWithoutCheckingPath(film.artPath).getFileName() +
                           ": " + why;
            // Only the processor's look loses the path here. FilmControl::startFilm then stores
            // that look so the state tree forgets it too.
            film.artPath.clear();
            processor.setFilmLook(film);
        }
    }
    if (lirnfilm::developerFilesOn())
    {
        const auto line = juce::String::formatted(
            "buildOverlay tmpl %d title '%s' art '%s' mark %d alpha %.2f\n", film.templateIndex,
            film.title.toRawUTF8(), film.artPath.toRawUTF8(), film.showMark ? 1 : 0,
            static_cast<double>(film.artAlpha));
        lirnfilm::appendDeveloperFile("overlay.log", line.toRawUTF8(), line.getNumBytesAsUTF8());
    }
    return look;
}

juce::String FilmSession::request(int format, int windowW, int windowH,
                                  const lirn::Palette& palette)
{
    // Each window side is kept to at least 8 pixels before the film size is worked out.
    const auto size = lirn::filmSizeFor(format, std::max(windowW, 8), std::max(windowH, 8));
    lirn::FilmRequest film;
    // Rounded down to even sides: 1081 becomes 1080.
    film.width = size.x / 2 * 2;
    film.height = size.y / 2 * 2;
    juce::String artworkError;
    const auto image =
        lirn::paintFilmOverlay(film.width, film.height, overlayLook(artworkError), palette);
    if (image.isValid())
    {
        film.overlay = lirn::straightRgba(image);
        if (lirnfilm::developerFilesOn())
        {
            juce::MemoryOutputStream png;
            juce::PNGImageFormat().writeImageToStream(image, png);
            lirnfilm::replaceDeveloperFile("overlay.png", png.getData(), png.getDataSize());
        }
    }
    {
        // A second request made before takeStart replaces the first.
        const juce::ScopedLock sl(lock);
        pending = std::move(film);
    }
    // The flag is raised only after the request is parked, so a takeStart that sees the flag finds
    // it.
    processor.filmFormat = format;
    processor.filmStartRequest = true;
    return artworkError;
}

std::optional<lirn::FilmRequest> FilmSession::takeStart()
{
    // The exchange clears the flag as it reads it, so one request is taken once.
    if (! processor.filmStartRequest.exchange(false))
        return std::nullopt;
    const juce::ScopedLock sl(lock);
    auto film = std::move(pending);
    pending.reset();
    return film;
}

bool FilmSession::takeStop()
{
    return processor.filmStopRequest.exchange(false);
}

void FilmSession::reportStartFailure(const juce::String& path, const juce::String& error)
{
    auto files = processor.copyFilmFiles();
    files.lastPath = path;
    files.error = error;
    processor.setFilmFiles(files);
    processor.filmEvent = true;
}

bool FilmSession::open(int width, int height)
{
    const auto dir = folder();
    dir.createDirectory();
    const bool mp4 = processor.filmMp4.load();
    const auto file = newFilmFile(dir, juce::Time::getCurrentTime(), mp4);
    // Checked after the attempt to create the folder, so a folder that could not be made is
    // reported with the name the film would have had.
    if (! dir.isDirectory() || ! dir.hasWriteAccess())
    {
        reportStartFailure(file.getFullPathName(), "cannot write to " + dir.getFullPathName());
        return false;
    }
    // A sample rate of 0 or below, before audio has run, is replaced by 48000.
    const double rate = processor.analyzer.sampleRate.load();
    auto& recorder = processor.recorder;
    if (! recorder.start(file.getFullPathName().toRawUTF8(), width, height,
                         rate > 0.0 ? rate : 48000.0, FilmSession::kFps, mp4,
                         lirnfilm::QueueMode::live, false))
    {
        const juce::String why(recorder.error);
        reportStartFailure(file.getFullPathName(),
                           why.isNotEmpty() ? why : "the video encoder refused to start");
        return false;
    }
    // On success the new path is recorded and any earlier error is cleared.
    auto files = processor.copyFilmFiles();
    files.lastPath = file.getFullPathName();
    files.error.clear();
    processor.setFilmFiles(files);
    return true;
}

bool FilmSession::recording() const
{
    return processor.recorder.recording.load();
}

void FilmSession::push(const lirn::FilmPlanes& frame, double seconds)
{
    processor.recorder.pushFrame(frame.luma.data(), frame.chroma.data(), frame.width,
                                 frame.height, seconds);
}

void FilmSession::stop()
{
    processor.recorder.stop();
}

void FilmSession::poll()
{
    // The recorder's finished flag is cleared as it is read and turned into one filmEvent.
    if (processor.recorder.finished.exchange(false))
        processor.filmEvent = true;
}
