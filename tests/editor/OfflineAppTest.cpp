// The stand-alone application in offline mode, as a script starts it: its last line on stderr,
// its exit status and the film it leaves.
#include "FilmProbe.h"
#include "ShellRun.h"
#include "TestWav.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lirn::test;

namespace
{
struct Run
{
    int status = -1;
    /** The app's own lines on stderr; sound back ends may print theirs around them. */
    juce::StringArray lines;
};

// The app under a clean set of offline variables plus `variables`; its display is the suite's.
Run runApp(const juce::String& variables)
{
    const auto capture = juce::File::createTempFile(".txt");
    const auto command =
        // Leaks at exit are the sound and display libraries' business here, not the status.
        "env -u LIRN_OFFLINE -u LIRN_AUDITION -u LIRN_OUT -u LIRN_DUR -u LIRN_START "
        "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " +
        variables + " timeout 120 " + juce::String(LIRN_APP_PATH).quoted() + " >/dev/null 2>" +
        capture.getFullPathName();
    const int status = std::system(command.toRawUTF8());
    Run run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    for (const auto& line : juce::StringArray::fromLines(capture.loadFileAsString()))
        if (line.startsWith("LIRN offline: "))
            run.lines.add(line);
    capture.deleteFile();
    return run;
}
} // namespace

TEST(OfflineApp, FailuresEndTheRunWithTheirReason)
{
    ScratchFolder scratch;
    const auto music = scratch.folder.getChildFile("music.wav");
    ASSERT_TRUE(writeFloatWav(music, noise(48000.0, 2.0, 0.3, 3), 48000.0));
    const auto garbage = scratch.folder.getChildFile("garbage.wav");
    garbage.replaceWithText("RIFF but not really a wave file");
    const auto out = "LIRN_OUT=" + scratch.folder.getChildFile("film.mp4").getFullPathName();
    const auto in = "LIRN_AUDITION=" + music.getFullPathName();
    const juce::String cases[] = {
        "LIRN_OFFLINE=1 " + out,
        "LIRN_OFFLINE=1 " + in,
        "LIRN_OFFLINE=1 LIRN_AUDITION=" +
            scratch.folder.getChildFile("missing.wav").getFullPathName() + " " + out,
        "LIRN_OFFLINE=1 LIRN_AUDITION=" + garbage.getFullPathName() + " " + out,
        "LIRN_OFFLINE=1 LIRN_DUR=0 " + in + " " + out,
        "LIRN_OFFLINE=1 LIRN_DUR=inf " + in + " " + out,
        "LIRN_OFFLINE=1 LIRN_START=-1 " + in + " " + out,
    };
    for (const auto& variables : cases)
    {
        const auto run = runApp(variables);
        EXPECT_EQ(run.status, 1) << variables;
        EXPECT_EQ(run.lines.size(), 1) << variables;
    }
    EXPECT_FALSE(scratch.folder.getChildFile("film.mp4").exists());
}

TEST(OfflineApp, OutputsFollowLirnRendersRules)
{
    ScratchFolder scratch;
    const auto& dir = scratch.folder;
    const auto music = dir.getChildFile("music.wav");
    ASSERT_TRUE(writeFloatWav(music, noise(48000.0, 1.0, 0.3, 4), 48000.0));
    // A song in a film container is an input a film could be written over.
    const auto song = dir.getChildFile("song.mp4");
    const auto make = "ffmpeg -v error -i " + music.getFullPathName().quoted() + " -c:a aac " +
                      song.getFullPathName().quoted();
    ASSERT_EQ(std::system(make.toRawUTF8()), 0);
    ASSERT_EQ(::link(song.getFullPathName().toRawUTF8(),
                     dir.getChildFile("hard.mp4").getFullPathName().toRawUTF8()),
              0);
    const auto notes = dir.getChildFile("notes.txt");
    ASSERT_TRUE(notes.replaceWithText("my notes"));
    ASSERT_EQ(::mkfifo(dir.getChildFile("fifo.mp4").getFullPathName().toRawUTF8(), 0600), 0);
    juce::MemoryBlock songBytes;
    ASSERT_TRUE(song.loadFileAsData(songBytes));
    struct Case
    {
        juce::String out;
        const char* why;
    };
    const auto in = dir.getFullPathName();
    const Case cases[] = {
        { in + "/song.mp4", "is the input file" },
        { in + "/hard.mp4", "is the input file" },
        { in + "/notes.txt", "a film's name must end in .mp4 or .mov" },
        { in + "/fifo.mp4", "not a regular file" },
        { "/dev/null", "a film's name must end in .mp4 or .mov" },
    };
    for (const auto& c : cases)
    {
        const auto run = runApp("LIRN_OFFLINE=1 LIRN_DUR=0.5 LIRN_W=64 LIRN_H=64 LIRN_AUDITION=" +
                                song.getFullPathName() + " LIRN_OUT=" + c.out);
        EXPECT_EQ(run.status, 1) << c.out;
        EXPECT_EQ(run.lines, juce::StringArray("LIRN offline: " + c.out + ": " + c.why));
    }
    juce::MemoryBlock after;
    ASSERT_TRUE(song.loadFileAsData(after));
    EXPECT_EQ(after, songBytes);
    EXPECT_EQ(notes.loadFileAsString(), "my notes");
}

TEST(OfflineApp, AFilmOfTheFileAtItsOwnRate)
{
    ScratchFolder scratch;
    const auto music = scratch.folder.getChildFile("music.wav");
    ASSERT_TRUE(writeFloatWav(music, noise(44100.0, 3.0, 0.3, 5), 44100.0));
    // The name chooses the container, as it does for lirn-render.
    const auto film = scratch.folder.getChildFile("film.mov");
    const auto run = runApp("LIRN_OFFLINE=1 LIRN_AUDITION=" + music.getFullPathName() +
                            " LIRN_OUT=" + film.getFullPathName() +
                            " LIRN_START=1 LIRN_DUR=1.5 LIRN_FPS=20 LIRN_W=160 LIRN_H=288");
    ASSERT_EQ(run.status, 0) << run.lines.joinIntoString("\n");
    EXPECT_EQ(run.lines, juce::StringArray("LIRN offline: wrote " + film.getFullPathName()));
    const auto streams = probeFilm(film);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].width, 160);
    EXPECT_EQ(streams[0].height, 288);
    EXPECT_EQ(streams[0].frames, 30);
    EXPECT_EQ(streams[1].codec, "pcm_s16le");
    EXPECT_EQ(streams[1].sampleRate, 44100);
}

// A file and a film named in Latin-1 are the system's bytes, not text: the film is made, under
// the very name asked for, and the last line shows the byte it could not print.
TEST(OfflineApp, NamesThatAreNotUtf8AreTakenAsTheSystemGaveThem)
{
    ScratchFolder scratch;
    const auto dir = scratch.folder.getFullPathName().toStdString();
    ASSERT_TRUE(writeFloatWav(scratch.folder.getChildFile("music.wav"), noise(48000.0, 1.0, 0.3, 6),
                              48000.0));
    ASSERT_EQ(::rename((dir + "/music.wav").c_str(), (dir + "/Caf\xe9.wav").c_str()), 0);
    const juce::String folder = scratch.folder.getFullPathName();
    const auto run = runApp("LIRN_OFFLINE=1 LIRN_DUR=0.5 LIRN_W=64 LIRN_H=64 "
                            "LIRN_AUDITION=\"$(printf '" +
                            folder +
                            "/Caf\\351.wav')\" "
                            "LIRN_OUT=\"$(printf '" +
                            folder + "/Caf\\351.mp4')\"");
    EXPECT_EQ(run.status, 0) << run.lines.joinIntoString("\n");
    EXPECT_EQ(run.lines, juce::StringArray("LIRN offline: wrote " + folder + "/Caf\\xe9.mp4"));
    struct stat info
    {
    };
    EXPECT_EQ(::stat((dir + "/Caf\xe9.mp4").c_str(), &info), 0);
}

TEST(OfflineApp, AFilmDoesNotDependOnTheMachinesSpeed)
{
    ScratchFolder scratch;
    const auto music = scratch.folder.getChildFile("music.wav");
    // A loud burst, then near silence: the meters' bars and holds fall through the film.
    auto burst = noise(48000.0, 2.0, 0.9, 9);
    for (auto i = static_cast<size_t>(0.4 * 48000.0); i < burst.size(); ++i)
    {
        burst.L[i] *= 0.03f;
        burst.R[i] *= 0.03f;
    }
    ASSERT_TRUE(writeFloatWav(music, burst, 48000.0));
    // Any step of the meters' ballistics between frames shows in their bars.
    const juce::String job = "LIRN_OFFLINE=1 LIRN_AUDITION=" + music.getFullPathName() +
                             " LIRN_DUR=1.5 LIRN_FPS=10 LIRN_W=144 LIRN_H=256"
                             " LIRN_TILES=100,101,102,110";
    juce::StringArray hashes[2];
    // A writer slower than the meters' idle wait makes the frames come far apart in real time.
    const char* const speeds[] = { "", " LIRN_FILM_SLOW_MS=400" };
    for (int run = 0; run < 2; ++run)
    {
        const auto film = scratch.folder.getChildFile("film" + juce::String(run) + ".mp4");
        const auto result = runApp(job + speeds[run] + " LIRN_OUT=" + film.getFullPathName());
        ASSERT_EQ(result.status, 0) << result.lines.joinIntoString("\n");
        hashes[run] = filmFrameHashes(film);
    }
    ASSERT_EQ(hashes[0].size(), 15);
    EXPECT_EQ(hashes[0], hashes[1]);
}

// Ended by a signal, the app keeps the previous film and leaves no partial one, with the
// signal's own status, as lirn-render does.
TEST(OfflineApp, ASignalKeepsThePreviousFilmAndLeavesNoPartialOne)
{
    ScratchFolder scratch;
    const auto& dir = scratch.folder;
    const auto music = dir.getChildFile("music.wav");
    ASSERT_TRUE(writeFloatWav(music, noise(48000.0, 3.0, 0.3, 5), 48000.0));
    const auto film = dir.getChildFile("film.mp4");
    ASSERT_TRUE(film.replaceWithText("the previous film"));
    const auto line =
        "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" LIRN_OFFLINE=1 LIRN_AUDITION=" +
        music.getFullPathName().quoted() + " LIRN_OUT=" + film.getFullPathName().quoted() +
        " LIRN_DUR=600 LIRN_W=320 LIRN_H=320 exec " + juce::String(LIRN_APP_PATH).quoted() +
        " >/dev/null 2>&1";
    const auto partial = [&dir]
    {
        const auto found = dir.findChildFiles(juce::File::findFiles, false, ".film.mp4.*");
        return found.isEmpty() ? juce::int64(-1) : found[0].getSize();
    };
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE(signal);
        const pid_t pid = startShell(line.toRawUTF8());
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(waitFor([&] { return partial() > 0; }));
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(partial(), -1);
        EXPECT_EQ(film.loadFileAsString(), "the previous film");
    }
}
