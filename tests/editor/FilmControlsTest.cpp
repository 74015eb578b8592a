/*
 * Tests the film controls: reading the film look from an environment variable, the film menu items
 * and the flash each one shows, the start request a chosen shape queues on the canvas, how
 * unusable artwork is dropped, the F key while filming or finishing, how finished films are
 * reported, unique file names, and artwork decoded away from the message thread. Editor and
 * processor exchange requests and results through atomics such as filmStartRequest,
 * filmStopRequest and filmEvent, and through the FilmLook and film-file accessors. The editor acts
 * on several of them only at a tick, so tests call timerCallback to move it on.
 */
#include "DevOverrides.h"
#include "EditorRig.h"
#include "FilmSession.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace lirn::test;

namespace
{
constexpr auto kStandalone = juce::AudioProcessor::wrapperType_Standalone;

// A plain letter key, with no modifiers.
juce::KeyPress letter(char c)
{
    return juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c));
}

// Polls finished every 5 ms, up to 2000 times, about ten seconds in all, before asserting.
void waitUntilFinished(lirnfilm::VideoRec& recorder)
{
    for (int i = 0; i < 2000 && ! recorder.finished.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(recorder.finished.load());
}
} // namespace

// Fields are split on |: template index, title, artist, artwork path, mark flag and alpha. The
// cases show that text fields left out become empty (artist old is cleared), alpha keeps its prior
// 0.5 unless given, and an unparsable index such as x reads as 0.
TEST(FilmControls, TheLookFromTheEnvironment)
{
    struct Case
    {
        const char* value;
        int templateIndex;
        const char *title, *artist, *art;
        bool mark;
        float alpha;
    };
    const Case cases[] = {
        { "2|Title", 2, "Title", "", "", false, 0.5f },
        { "1|Night Drive|Someone|/path/cover.png|1|0.8", 1, "Night Drive", "Someone",
          "/path/cover.png", true, 0.8f },
        { "x|A||", 0, "A", "", "", false, 0.5f },
    };
    EditorRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        const ScopedEnv env("LIRN_FILM_LOOK", c.value);
        LirnProcessor::FilmLook look;
        look.artAlpha = 0.5f;
        look.artist = "old";
        applyFilmLookEnv(look);
        EXPECT_EQ(look.templateIndex, c.templateIndex);
        EXPECT_EQ(look.title, c.title);
        EXPECT_EQ(look.artist, c.artist);
        EXPECT_EQ(look.artPath, c.art);
        EXPECT_EQ(look.showMark, c.mark);
        EXPECT_FLOAT_EQ(look.artAlpha, c.alpha);
    }
}

// Each step clears the flash first, so an item that says nothing, 11 here, is seen to leave it
// empty. The checks after the loop give the combined result: template 3, mark on, alpha 0.75, and
// filmMp4 off.
TEST(FilmControls, MenuItemsChangeTheLookAndSaySo)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor;
    const struct
    {
        int item;
        const char* flash;
    } steps[] = {
        { 33, "films: title only" },
        { 37, "a small LIRN mark goes on your films" },
        { 39, "artwork at 75 %" },
        { 11, "" },
    };
    for (const auto& s : steps)
    {
        e.bar.flash({}, 0.0);
        e.films.applyMenuItem(s.item);
        EXPECT_EQ(e.bar.flashText(), s.flash) << s.item;
    }
    const auto look = p.copyFilmLook();
    EXPECT_EQ(look.templateIndex, 3);
    EXPECT_TRUE(look.showMark);
    EXPECT_FLOAT_EQ(look.artAlpha, 0.75f);
    EXPECT_FALSE(p.filmMp4.load());
    // Item 37 toggles, so choosing it a second time turns the mark off and says so.
    e.films.applyMenuItem(37);
    EXPECT_EQ(e.bar.flashText(), "no mark on your films");

    // A 40-character title is cut to 28 characters plus an ellipsis. With no title, the one taken
    // from the file is shown and marked as such, and with neither the label reads not set.
    EXPECT_EQ(FilmControl::shownFilmTitle(juce::String::repeatedString("a", 40), {}),
              juce::String::repeatedString("a", 28) + "...");
    EXPECT_EQ(FilmControl::shownFilmTitle({}, "Night Drive"), "Night Drive  (from the file)");
    EXPECT_EQ(FilmControl::shownFilmTitle({}, {}), "not set");
}

// With template 2 and a title set, item 1 sets filmFormat to 1 and queues a 1080x1920 request
// whose overlay holds four bytes per pixel. takeStart hands the request over once and returns
// nothing after that.
TEST(FilmControls, AShapeAsksForAFilmOfItsSizeWithItsOverlay)
{
    EditorRig rig;
    auto& p = *rig.processor;
    auto look = p.copyFilmLook();
    look.templateIndex = 2;
    look.title = "Night Drive";
    p.setFilmLook(look);
    rig.editor->films.applyMenuItem(1);
    EXPECT_EQ(rig.editor->bar.flashText(), "filming in HD, press STOP to finish");
    EXPECT_EQ(p.filmFormat.load(), 1);
    const auto request = rig.editor->canvas.film->takeStart();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->width, 1080);
    EXPECT_EQ(request->height, 1920);
    EXPECT_EQ(request->overlay.size(), 1080u * 1920u * 4u);
    EXPECT_FALSE(rig.editor->canvas.film->takeStart().has_value()) << "taken once";
}

TEST(FilmControls, ArtworkThatCannotBeHadIsLeftOutAndForgotten)
{
    const juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    ASSERT_TRUE(folder.createDirectory());
    // A seeded noise image is written as PNG. half.png holds only the first half of its bytes, and
    // text.jpg is plain text under an image name.
    juce::Image noise(juce::Image::RGB, 200, 200, false);
    juce::Random random(3);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            noise.setPixelAt(x, y, juce::Colour(random.nextInt()));
    juce::MemoryOutputStream png;
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(noise, png));
    const auto good = folder.getChildFile("good.png");
    ASSERT_TRUE(good.replaceWithData(png.getData(), png.getDataSize()));
    const auto half = folder.getChildFile("half.png");
    ASSERT_TRUE(half.replaceWithData(png.getData(), png.getDataSize() / 2));
    const auto text = folder.getChildFile("text.jpg");
    ASSERT_TRUE(text.replaceWithText("not a picture"));
    struct Case
    {
        juce::String path;
        juce::String flash;
    };
    // Each refusal names the file, the reason, and that filming goes on without the artwork.
    const Case cases[] = {
        { good.getFullPathName(), "filming in HD, press STOP to finish" },
        { half.getFullPathName(), "artwork half.png: damaged image, filming without it" },
        { text.getFullPathName(), "artwork text.jpg: not a PNG or JPEG image, filming without it" },
        { folder.getChildFile("gone.png").getFullPathName(),
          "artwork gone.png: no such file, filming without it" },
        { "cover.png", "artwork cover.png: not a full path, filming without it" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EditorRig rig;
        auto look = rig.processor->copyFilmLook();
        look.templateIndex = 1;
        look.artPath = c.path;
        rig.processor->setFilmLook(look);
        // Item 2 starts a square film, as the 1080x1080 overlay below shows.
        rig.editor->films.applyMenuItem(2);
        EXPECT_EQ(rig.editor->bar.flashText(), c.flash);
        // The film starts all the same; a path that failed is not tried again.
        const auto request = rig.editor->canvas.film->takeStart();
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->overlay.size(), 1080u * 1080u * 4u);
        // Only the good path stays in the look; a failed one is reset to an empty string.
        const bool kept = c.path == good.getFullPathName();
        EXPECT_EQ(rig.processor->copyFilmLook().artPath, kept ? c.path : juce::String());
    }
    folder.deleteRecursively();
}

// A real recorder is started on a temporary MP4 so that F meets a recording in progress. The first
// press only raises filmStopRequest, which the test takes back with exchange(false) before
// stopping the recorder itself.
TEST(FilmControls, FWhileFilmingStopsAndWhileFinishingOnlySaysSo)
{
    EditorRig rig(kStandalone);
    auto& e = *rig.editor;
    auto& recorder = rig.processor->recorder;
    const juce::TemporaryFile folder;
    ASSERT_TRUE(folder.getFile().createDirectory());
    const auto path = folder.getFile().getChildFile("a.mp4").getFullPathName();
    ASSERT_TRUE(recorder.start(path.toRawUTF8(), 64, 64, 48000, 60, true));

    EXPECT_TRUE(e.keyPressed(letter('f')));
    EXPECT_TRUE(rig.processor->filmStopRequest.exchange(false));
    recorder.stop();
    waitUntilFinished(recorder);

    // Not a new film while the last one is being finished and reported.
    e.keyPressed(letter('f'));
    EXPECT_EQ(e.bar.flashText(), "the last film is still being finished");
    EXPECT_FALSE(rig.processor->filmStartRequest.load());
    folder.getFile().deleteRecursively();
}

// A finished film is reported by its own path: nothing else is ever deleted.
TEST(FilmControls, FinishedFilmsAreReportedByTheirOwnPaths)
{
    const juce::TemporaryFile temp(".mp4");
    const auto file = temp.getFile();
    struct Case
    {
        const char* error;
        size_t bytes;
        const char* flash;
        bool kept;
    };
    // Files of 900 and 1000 bytes count as nothing recorded and are deleted. A 50000-byte file is
    // kept and reported as saved, or, with an error, reported as failed but still kept.
    for (const auto& c :
         { Case { "", 900, "film failed, nothing was recorded", false },
           Case { "", 1000, "film failed, nothing was recorded", false },
           Case { "", 50000, "saved ", true },
           Case { "could not write the film: No space left on device", 50000,
                  "film failed: could not write the film: No space left on device", true } })
    {
        SCOPED_TRACE(c.flash);
        // Writes a zero-filled file of the case's size at the path the report names.
        juce::MemoryBlock data(c.bytes, true);
        ASSERT_TRUE(file.replaceWithData(data.getData(), data.getSize()));
        EditorRig rig;
        auto& e = *rig.editor;
        e.films.reportFilm({ file.getFullPathName().toStdString(), c.error, 10, 0 });
        EXPECT_TRUE(e.bar.flashText().startsWith(c.flash)) << e.bar.flashText();
        EXPECT_EQ(file.exists(), c.kept);
    }

    // A film that did not start: the reason, and nothing touched.
    EditorRig rig;
    auto& e = *rig.editor;
    rig.processor->recorder.recording = true;
    e.timerCallback();
    ASSERT_TRUE(e.films.filming());
    rig.processor->recorder.recording = false;
    rig.processor->setFilmFiles({ {}, file.getFullPathName(), "cannot write to /films" });
    rig.processor->filmEvent = true;
    e.timerCallback();
    EXPECT_EQ(e.bar.flashText(), "film failed: cannot write to /films");
    EXPECT_TRUE(rig.processor->copyFilmFiles().error.isEmpty());
    EXPECT_FALSE(e.films.filming());
    EXPECT_EQ(e.bar.filmButton.label, "FILM");
}

// newFilmFile builds the name from the given time and the format flag, true giving .mp4 and false
// .mov. When that name already exists, it appends 2 before the extension.
TEST(FilmControls, GeneratedNamesNeverRepeat)
{
    const juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    ASSERT_TRUE(folder.createDirectory());
    // juce::Time counts months from zero, so 0 is the first month.
    const auto time = juce::Time(2026, 0, 31, 10, 0, 5);
    const auto first = newFilmFile(folder, time, true);
    EXPECT_EQ(first.getFileName(), "LIRN 2026-01-31 10.00.05.mp4");
    first.create();
    EXPECT_EQ(newFilmFile(folder, time, true).getFileName(), "LIRN 2026-01-31 10.00.05 2.mp4");
    EXPECT_EQ(newFilmFile(folder, time, false).getFileName(), "LIRN 2026-01-31 10.00.05.mov");
    EXPECT_EQ(titleFromFileName("Night Drive.wav"), "Night Drive");
    folder.deleteRecursively();
}

// A chosen picture is decoded away from the message thread: choosing returns at once, and a
// later tick keeps the picture for films, or says why not.
TEST(FilmControls, AChosenPictureIsCheckedOffTheMessageThread)
{
    const juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    ASSERT_TRUE(folder.createDirectory());
    juce::MemoryOutputStream png;
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(
        juce::Image(juce::Image::RGB, 64, 64, true), png));
    const auto good = folder.getChildFile("good.png");
    ASSERT_TRUE(good.replaceWithData(png.getData(), png.getDataSize()));
    const auto text = folder.getChildFile("text.png");
    ASSERT_TRUE(text.replaceWithText("not a picture"));
    struct Case
    {
        juce::File file;
        juce::String flash;
        bool kept;
    };
    const Case cases[] = {
        { good, "artwork: good.png", true },
        { text, "artwork text.png: not a PNG or JPEG image", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flash);
        EditorRig rig;
        // takeArtwork returns before decoding, so the flash cannot yet show the outcome.
        rig.editor->films.takeArtwork(c.file);
        EXPECT_NE(rig.editor->bar.flashText(), c.flash) << "kept only at a tick";
        // Retries until the flash shows the result. Each attempt runs a tick, because only a tick
        // moves the decoded result into the look.
        EXPECT_TRUE(lirn::test::waitFor(
            [&]
            {
                rig.editor->timerCallback();
                return rig.editor->bar.flashText() == c.flash;
            }));
        EXPECT_EQ(rig.processor->copyFilmLook().artPath,
                  c.kept ? c.file.getFullPathName() : juce::String());
    }
    folder.deleteRecursively();
}
