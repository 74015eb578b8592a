// lirn-render as scripts use it: the films it writes, probed with ffprobe, and its failures.
#include "FilmProbe.h"
#include "PresetTable.h"
#include "RenderRun.h"
#include "ShellRun.h"
#include "WaitFor.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lirn::test;

TEST(RenderCommand, FilmsHoldEveryFrameWithTheRightStreams)
{
    ScratchFolder scratch;
    const auto music = musicFile(scratch.folder);
    struct Case
    {
        const char* name;
        juce::String options;
        double dur;
        int fps, width, height;
        const char* audioCodec;
    };
    // The frame count is llround(dur × fps): 1.3 × 24 = 31.2 gives 31. The .mov case carries PCM
    // audio and the .mp4 cases carry AAC.
    const Case cases[] = {
        { "a.mp4", "--dur 2 --fps 30 --size 180x320", 2.0, 30, 180, 320, "aac" },
        { "b.mov", "--start 1.5 --dur 1.3 --fps 24 --film 2 --size 200x200", 1.3, 24, 200, 200,
          "pcm_s16le" },
        // Past the end of the file: every frame, silence after the end.
        { "c.mp4", "--start 3 --dur 2 --fps 10 --size 128x72", 2.0, 10, 128, 72, "aac" },
    };
    for (const auto& c : cases)
    {
        const auto film = scratch.folder.getChildFile(c.name);
        const auto run =
            render("--input " + quoted(music) + " --out " + quoted(film) + " " + c.options);
        ASSERT_EQ(run.status, 0) << run.errorText;
        EXPECT_EQ(run.errorText, "LIRN offline: wrote " + film.getFullPathName() + "\n");
        // The video stream is expected first and the audio second.
        const auto streams = probeFilm(film);
        ASSERT_EQ(streams.size(), 2u) << c.name;
        const auto& video = streams[0];
        const auto& audio = streams[1];
        EXPECT_EQ(video.codec, "h264");
        EXPECT_EQ(video.width, c.width);
        EXPECT_EQ(video.height, c.height);
        // The duration may be off by at most one frame.
        EXPECT_EQ(video.frames, std::llround(c.dur * c.fps)) << c.name;
        EXPECT_NEAR(video.duration, c.dur, 1.0 / c.fps) << c.name;
        EXPECT_EQ(audio.codec, c.audioCodec);
        EXPECT_EQ(audio.sampleRate, 48000);
        EXPECT_NEAR(audio.duration, c.dur, 1.0 / c.fps) << c.name;
    }
}

TEST(RenderCommand, NeverWritesOverItsInputOrAFileThatIsNotAFilm)
{
    ScratchFolder scratch;
    const auto& dir = scratch.folder;
    // A song in a film container is an input a film could be written over.
    const auto song = dir.getChildFile("song.mp4");
    ASSERT_EQ(render("--input " + quoted(musicFile(dir)) + " --out " + quoted(song) +
                     " --dur 0.5 --size 64x64")
                  .status,
              0);
    juce::MemoryBlock kept;
    ASSERT_TRUE(song.loadFileAsData(kept));
    const auto hard = dir.getChildFile("hard.mp4");
    // A hard link shares the input's file, so writing there would change the input.
    ASSERT_EQ(::link(song.getFullPathName().toRawUTF8(), hard.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE(song.createSymbolicLink(dir.getChildFile("soft.mp4"), true));
    ASSERT_TRUE(juce::File("/dev/null").createSymbolicLink(dir.getChildFile("null.mp4"), true));
    // A link into a folder that does not exist. Following it must not create that folder.
    ASSERT_TRUE(
        dir.getChildFile("gone/x.mp4").createSymbolicLink(dir.getChildFile("nowhere.mp4"), true));
    const auto fifo = dir.getChildFile("fifo.mp4");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE(dir.getChildFile("folder.mp4").createDirectory());
    struct Case
    {
        juce::String out;
        const char* why;
    };
    const auto in = dir.getFullPathName();
    // The second path reaches song.mp4 through "." and ".." segments, so the comparison must
    // resolve the path rather than compare the text.
    const Case cases[] = {
        { in + "/song.mp4", "is the input file" },
        { in + "/./folder.mp4/../song.mp4", "is the input file" },
        { in + "/hard.mp4", "is the input file" },
        { in + "/soft.mp4", "is the input file" },
        { in + "/fifo.mp4", "not a regular file" },
        { in + "/null.mp4", "not a regular file" },
        { in + "/folder.mp4", "is a directory" },
        { in + "/nowhere.mp4", "a link to nothing" },
    };
    for (const auto& c : cases)
    {
        const auto run = render("--input " + quoted(song) + " --out " + c.out.quoted() +
                                " --dur 0.5 --size 64x64");
        // Every refused output gives status 2 and one line naming the path and the reason.
        EXPECT_EQ(run.status, 2) << c.out;
        EXPECT_EQ(run.errorText, "LIRN offline: " + c.out + ": " + c.why + "\n");
    }
    juce::MemoryBlock after;
    ASSERT_TRUE(song.loadFileAsData(after));
    EXPECT_EQ(after, kept);
    // The link given as an output is left as a link.
    EXPECT_TRUE(dir.getChildFile("soft.mp4").isSymbolicLink());
    EXPECT_FALSE(dir.getChildFile("gone").exists());
}

TEST(RenderCommand, ArtworkThatCannotBeHadIsABadInput)
{
    ScratchFolder scratch;
    const auto& dir = scratch.folder;
    const auto music = musicFile(dir);
    juce::Image card(juce::Image::RGB, 64, 64, true);
    card.clear(card.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream png;
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(card, png));
    const auto good = dir.getChildFile("good.png");
    ASSERT_TRUE(good.replaceWithData(png.getData(), png.getDataSize()));
    const auto half = dir.getChildFile("half.png");
    // The first half of a valid PNG, so the header reads correctly but the data ends early.
    ASSERT_TRUE(half.replaceWithData(png.getData(), png.getDataSize() / 2));
    const auto text = dir.getChildFile("text.png");
    ASSERT_TRUE(text.replaceWithText("not a picture"));
    const auto film = dir.getChildFile("film.mp4");
    const auto args = "--input " + quoted(music) + " --out " + quoted(film) +
                      " --dur 0.2 --size 96x96 --artwork ";
    struct Case
    {
        juce::File art;
        int status;
        const char* why;
    };
    const Case cases[] = {
        { good, 0, nullptr },
        { half, 2, "damaged image" },
        { text, 2, "not a PNG or JPEG image" },
        { dir, 2, "is a directory" },
        { dir.getChildFile("gone.png"), 2, "no such file" },
    };
    for (const auto& c : cases)
    {
        // Removed before each case, so the check that no film exists reflects this run only.
        film.deleteFile();
        const auto run = render(args + quoted(c.art));
        EXPECT_EQ(run.status, c.status) << c.art.getFileName() << ": " << run.errorText;
        if (c.why != nullptr)
        {
            EXPECT_EQ(run.errorText,
                      "LIRN offline: " + c.art.getFullPathName() + ": " + c.why + "\n");
            EXPECT_FALSE(film.exists());
        }
    }
}

TEST(RenderCommand, ASignalThatEndsTheRunTakesTheUnfinishedFilmWithIt)
{
    ScratchFolder scratch;
    const auto& dir = scratch.folder;
    const auto music = musicFile(dir);
    const auto film = dir.getChildFile("film.mp4");
    ASSERT_TRUE(film.replaceWithText("the previous film"));
    // Long enough to be still running when the signal comes; the shell sets the size limit.
    const auto run = juce::String(LIRN_RENDER_PATH) + " --input " + quoted(music) + " --out " +
                     quoted(film) + " --jobs 1 --dur 600 --size 320x320 2>/dev/null";
    struct Case
    {
        int signal;
        const char* limit;
    };
    // SIGXFSZ comes from the kernel once the film outgrows the size limit.
    const Case cases[] = { { SIGINT, "unlimited" },
                           { SIGTERM, "unlimited" },
                           { SIGHUP, "unlimited" },
                           { SIGXFSZ, "400" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.signal);
        const auto line = "ulimit -f " + juce::String(c.limit) + "; exec " + run;
        const pid_t pid = startShell(line.toRawUTF8());
        ASSERT_GT(pid, 0);
        // The film is written under a hidden name beginning ".film.mp4." before it replaces
        // film.mp4.
        const auto unfinished = [&dir]
        { return dir.findChildFiles(juce::File::findFiles, false, ".film.mp4.*"); };
        // The kernel's SIGXFSZ itself shows that the film was being written; the others are sent
        // once it is.
        if (c.signal != SIGXFSZ)
        {
            // Waits for exactly one hidden file with bytes in it, so the signal arrives mid-write.
            ASSERT_TRUE(waitFor(
                [&]
                {
                    const auto files = unfinished();
                    return files.size() == 1 && files[0].getSize() > 0;
                }))
                << "the film never started";
            ::kill(pid, c.signal);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), c.signal);
        // The hidden file is removed, and the earlier film.mp4 is kept as it was.
        EXPECT_EQ(unfinished().size(), 0);
        EXPECT_EQ(film.loadFileAsString(), "the previous film");
    }
}

// One rule for every picture the tools write: a link given as the output stays, and the file it
// names is replaced.
TEST(RenderCommand, StillsAndFilmsWriteThroughALinkGivenAsTheOutput)
{
    ScratchFolder scratch;
    const auto& dir = scratch.folder;
    const auto music = musicFile(dir);
    struct Case
    {
        juce::String command, name;
    };
    // The film, a still and a contact sheet, from two tools, all given an output through a link.
    const Case cases[] = {
        { juce::String(LIRN_RENDER_PATH) + " --input " + quoted(music) +
              " --dur 0.2 --size 64x64 --out ",
          "film.mp4" },
        { juce::String(LIRN_STILL_PATH) + " --signal silence --tiles 1 --seconds 0.1 "
                                          "--size 64x64 --out ",
          "still.png" },
        { juce::String(LIRN_RENDER_PATH) + " --input " + quoted(music) +
              " --dur 0.5 --size 64x64 --sheet ",
          "sheet.png" },
    };
    for (const auto& c : cases)
    {
        const auto real = dir.getChildFile("real " + c.name);
        const auto link = dir.getChildFile("link " + c.name);
        ASSERT_TRUE(real.replaceWithText("old"));
        // link points to real, which holds three bytes that the tool must replace.
        ASSERT_TRUE(real.createSymbolicLink(link, true));
        const auto line = c.command + quoted(link) + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(line.toRawUTF8()), 0) << c.name;
        EXPECT_TRUE(link.isSymbolicLink()) << c.name;
        // More than 100 bytes shows the target was rewritten, not left at "old".
        EXPECT_GT(real.getSize(), 100) << c.name;
    }
    EXPECT_EQ(probeFilm(dir.getChildFile("real film.mp4")).size(), 2u);
    EXPECT_TRUE(juce::ImageFileFormat::loadFrom(dir.getChildFile("real still.png")).isValid());
    EXPECT_TRUE(juce::ImageFileFormat::loadFrom(dir.getChildFile("real sheet.png")).isValid());
}

TEST(RenderCommand, ASlowEncoderCostsNoFrame)
{
    ScratchFolder scratch;
    const auto music = musicFile(scratch.folder);
    const auto film = scratch.folder.getChildFile("slow.mp4");
    const auto run = render("--input " + quoted(music) + " --out " + quoted(film) +
                                " --dur 1 --fps 30 --size 96x96",
                            "LIRN_FILM_SLOW_MS=40");
    ASSERT_EQ(run.status, 0) << run.errorText;
    const auto streams = probeFilm(film);
    ASSERT_FALSE(streams.empty());
    EXPECT_EQ(streams[0].frames, 30);
}

TEST(RenderCommand, TheSameInputGivesTheSameFrames)
{
    ScratchFolder scratch;
    const auto music = musicFile(scratch.folder);
    juce::StringArray hashes[2];
    for (int i = 0; i < 2; ++i)
    {
        const auto film = scratch.folder.getChildFile("same" + juce::String(i) + ".mp4");
        const auto run = render("--input " + quoted(music) + " --out " + quoted(film) +
                                " --dur 1.5 --fps 20 --size 160x160 --tiles 1,102,17,30");
        ASSERT_EQ(run.status, 0) << run.errorText;
        hashes[i] = filmFrameHashes(film);
    }
    EXPECT_EQ(hashes[0].size(), 30);
    EXPECT_EQ(hashes[0], hashes[1]);
}

TEST(RenderCommand, FailuresSayWhyInOneLineAndKeepTheLastFilm)
{
    ScratchFolder scratch;
    const auto music = musicFile(scratch.folder);
    const auto garbage = scratch.folder.getChildFile("garbage.wav");
    // Starts like a WAV header but is not one, so decoding must fail.
    garbage.replaceWithText("RIFF but not really a wave file");
    const auto film = scratch.folder.getChildFile("kept.mp4");
    ASSERT_EQ(
        render("--input " + quoted(music) + " --out " + quoted(film) + " --dur 0.5 --size 64x64")
            .status,
        0);
    juce::MemoryBlock kept;
    ASSERT_TRUE(film.loadFileAsData(kept));
    const auto in = "--input " + quoted(music);
    const auto out = " --out " + quoted(film);
    struct Case
    {
        juce::String args;
        int status;
        const char* prefix;
    };
    // Status 64 is for bad arguments and is prefixed by the command name. Status 2 is for inputs
    // or outputs that cannot be used and is prefixed by "LIRN offline: ".
    const Case cases[] = {
        { "", 64, "lirn-render: " },
        { in, 64, "lirn-render: " },
        { in + " --out film.avi", 64, "lirn-render: " },
        { in + out + " --dur 0", 64, "lirn-render: " },
        { in + out + " --dur -2", 64, "lirn-render: " },
        { in + out + " --dur inf", 64, "lirn-render: " },
        { in + out + " --start -1", 64, "lirn-render: " },
        { in + out + " --dur 1e9 --fps 60", 64, "lirn-render: " },
        { in + out + " --fps fast", 64, "lirn-render: " },
        { in + out + " --size 100", 64, "lirn-render: " },
        { in + out + " --tiles 1,x", 64, "lirn-render: " },
        { in + out + " --tiles 999", 64, "lirn-render: " },
        { in + out + " --tiles 100,-2", 64, "lirn-render: " },
        { in + out + " --preset nothing-like-it", 64, "lirn-render: " },
        { in + out + " --palette 99", 64, "lirn-render: " },
        { in + out + " --template 4", 64, "lirn-render: " },
        { in + out + " --mark yes", 64, "lirn-render: " },
        { in + out + " --artwork-alpha 1.5", 64, "lirn-render: " },
        { in + out + " --bogus 1", 64, "lirn-render: " },
        { "--input " + quoted(scratch.folder.getChildFile("missing.wav")) + out, 2,
          "LIRN offline: " },
        { "--input " + quoted(garbage) + out, 2, "LIRN offline: " },
        { in + " --out " + quoted(scratch.folder.getChildFile("no/such/folder.mp4")), 2,
          "LIRN offline: " },
    };
    for (const auto& c : cases)
    {
        const auto run = render(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_TRUE(run.errorText.startsWith(c.prefix)) << c.args << ": " << run.errorText;
        // Only the failures other than 64 are required to be a single line.
        if (c.status != 64)
        {
            EXPECT_EQ(juce::StringArray::fromLines(run.errorText.trimEnd()).size(), 1)
                << run.errorText;
        }
    }
    // A film that outgrows the file size limit fails in the writer, in the middle of the run.
    const auto full = render(in + out + " --dur 3 --size 320x320", "trap '' XFSZ; ulimit -f 400;");
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(full.errorText.startsWith("LIRN offline: could not write the film"))
        << full.errorText;

    juce::MemoryBlock after;
    ASSERT_TRUE(film.loadFileAsData(after));
    EXPECT_EQ(after, kept);
    // Three files, the music, the garbage and the kept film, so no failed run left a file behind.
    EXPECT_EQ(scratch.folder.getNumberOfChildFiles(juce::File::findFiles), 3);
}

TEST(RenderCommand, NamesItsRendererOnATerminal)
{
    ScratchFolder scratch;
    const auto music = musicFile(scratch.folder);
    const auto capture = scratch.folder.getChildFile("terminal.txt");
    // `script` gives the command a terminal, where the progress lines go.
    const auto inner = juce::String(LIRN_RENDER_PATH) + " --input " + quoted(music) + " --out " +
                       quoted(scratch.folder.getChildFile("film.mp4")) +
                       " --dur 0.5 --size 64x64 --fps 10";
    // script -q -e -c runs the command on a terminal and returns its exit status. The typescript
    // goes to /dev/null, and the terminal output is captured through stdout.
    const auto command = "script -qec " + inner.quoted('\'') + " /dev/null >" + quoted(capture);
    ASSERT_EQ(std::system(command.toRawUTF8()), 0);
    const auto text = capture.loadFileAsString();
    EXPECT_TRUE(text.startsWith("rendering on the software renderer (") ||
                text.startsWith("rendering on the graphics card ("))
        << text;
}

TEST(RenderCommand, PresetNamesAreListedAndOfferedForAWrongOne)
{
    juce::ChildProcess child;
    ASSERT_TRUE(child.start(juce::StringArray { LIRN_RENDER_PATH, "--preset", "list" },
                            juce::ChildProcess::wantStdOut));
    // One preset name per line, in the order of the built-in table.
    const auto names = juce::StringArray::fromLines(child.readAllProcessOutput().trimEnd());
    EXPECT_EQ(child.getExitCode(), 0u);
    ASSERT_EQ(names.size(), lirn::kNumPresets);
    juce::StringArray expected;
    for (const auto& row : lirn::kPresets)
        expected.add(row.name);
    EXPECT_EQ(names, expected);

    ScratchFolder scratch;
    // XDG_DATA_HOME points at an empty folder, so no user presets are found and the list ends
    // right after the built-in names.
    const auto wrong = render("--input in.wav --out film.mp4 --preset nothing-like-it",
                              "XDG_DATA_HOME=" + quoted(scratch.folder));
    EXPECT_EQ(wrong.status, 64);
    EXPECT_TRUE(wrong.errorText.startsWith("lirn-render: no preset \"nothing-like-it\"; the "
                                           "presets are: " +
                                           expected.joinIntoString(", ") + "\n"))
        << wrong.errorText;
}

// A look designed in the app films from the command line: a preset of the user's by the name the
// app lists, or by its file's path, with its tiles, layout, palette and canvas settings.
TEST(RenderCommand, TakesTheUsersPresetsByNameAndByPath)
{
    ScratchFolder scratch;
    const auto music = musicFile(scratch.folder);
    // A presets folder under XDG_DATA_HOME, where the renderer looks up user presets by name.
    const auto folder = scratch.folder.getChildFile("Quenmoor/LIRN/presets");
    ASSERT_TRUE(folder.createDirectory());
    const auto preset = folder.getChildFile("Bright Wall.json");
    // glow and speed are settings that the plain command-line options below cannot give.
    ASSERT_TRUE(preset.replaceWithText(
        R"({"layout": 1, "palette": 3, "tiles": [4, 101], "glow": 2.0, "speed": 2.5})"));
    const auto env = "XDG_DATA_HOME=" + quoted(scratch.folder);
    const auto job = "--input " + quoted(music) + " --dur 1 --fps 10 --size 96x96 --jobs 1";
    // Renders one second with the given look and returns its frame hashes, so looks are compared
    // frame by frame.
    const auto film = [&](const juce::String& name, const juce::String& look)
    {
        const auto file = scratch.folder.getChildFile(name);
        const auto run = render(job + " --out " + quoted(file) + " " + look, env);
        EXPECT_EQ(run.status, 0) << look << ": " << run.errorText;
        return filmFrameHashes(file);
    };
    // Single quotes pass the name with its space as one argument.
    const auto byName = film("name.mov", "--preset 'Bright Wall'");
    ASSERT_FALSE(byName.isEmpty());
    EXPECT_EQ(film("path.mov", "--preset " + quoted(preset)), byName);
    // The same tiles, layout and palette without the preset's glow and speed.
    EXPECT_NE(film("plain.mov", "--tiles 4,101 --layout 1 --palette 3"), byName);

    const auto wrong = render(job + " --out x.mov --preset nothing-like-it", env);
    EXPECT_EQ(wrong.status, 64);
    // A wrong name lists the user's presets after "; yours: ".
    EXPECT_TRUE(wrong.errorText.contains("; yours: Bright Wall\n")) << wrong.errorText;
    const auto broken = scratch.folder.getChildFile("broken.json");
    ASSERT_TRUE(broken.replaceWithText("{ not json"));
    // A preset file that is not valid JSON is refused with status 64 and its path.
    const auto bad = render(job + " --out x.mov --preset " + quoted(broken), env);
    EXPECT_EQ(bad.status, 64);
    EXPECT_TRUE(bad.errorText.startsWith("lirn-render: " + broken.getFullPathName() + ": "))
        << bad.errorText;
}
