// lirn-render's films in parts: made side by side, by GNU parallel as on many machines, and
// joined, they are the film one run makes.
#include "FilmProbe.h"
#include "MusicFiles.h"
#include "RenderRun.h"
#include "ShellRun.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace lirn::test;

namespace
{
// Six seconds at 10 fps: three runs of two seconds, so three parts.
const juce::String kJob = " --dur 6 --fps 10 --size 144x256";

// Four bars at two seconds each make eight seconds of music, longer than the six-second job.
juce::File song(const juce::File& dir)
{
    const auto file = dir.getChildFile("song.wav");
    // EXPECT rather than ASSERT, because this helper returns a value. A failed make is reported
    // and the test goes on.
    EXPECT_TRUE(makeSong(file, 4, -8.0, 48000));
    return file;
}

// Compares two films by their per-frame hashes and by their decoded audio. The result lets a loop
// stop at the first film that differs.
bool sameFilm(const juce::File& a, const juce::File& b)
{
    const auto frames = filmFrameHashes(a);
    EXPECT_FALSE(frames.isEmpty()) << a.getFullPathName();
    EXPECT_EQ(frames, filmFrameHashes(b)) << b.getFileName();
    const auto sound = decodeFilmAudio(a);
    EXPECT_FALSE(sound.empty());
    EXPECT_TRUE(sound == decodeFilmAudio(b)) << b.getFileName();
    return ! frames.isEmpty() && frames == filmFrameHashes(b);
}

// std::system returns a wait status. It is unpacked here to the exit code, or to -1 when a signal
// ended the shell.
int shell(const juce::String& line)
{
    const int status = std::system(line.toRawUTF8());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

// Every content keeps its state across the cut: particles, trails, histories, the spectrogram's
// pixels, the loudness gate and its holds.
TEST(RenderParts, PartsMadeByGnuParallelJoinAsOneRunForEveryContent)
{
    if (const auto missing = musicToolsMissing(); missing.isNotEmpty())
        GTEST_SKIP() << missing;
    if (shell("command -v parallel >/dev/null") != 0)
        GTEST_SKIP() << "GNU parallel is not installed";
    ScratchFolder scratch;
    const auto& dir = scratch.folder;
    const auto music = song(dir);
    // Ids 0 to 41 and 100 to 113 give 56 tiles. At nine per group that makes seven groups, and the
    // last holds only ids 112 and 113.
    std::vector<int> ids;
    for (int id = 0; id < 42; ++id)
        ids.push_back(id);
    for (int id = 100; id < 114; ++id)
        ids.push_back(id);
    for (size_t first = 0; first < ids.size(); first += 9)
    {
        juce::StringArray tiles;
        for (size_t i = first; i < std::min(first + 9, ids.size()); ++i)
            tiles.add(juce::String(ids[i]));
        // The group number goes into every file name, so the films of one group never overwrite
        // those of another.
        const auto group = juce::String(static_cast<int>(first / 9));
        SCOPED_TRACE("tiles " + tiles.joinIntoString(","));
        // Only the first group carries a title, so both the titled and the untitled cases are
        // covered.
        const auto job = "--input " + quoted(music) + kJob + " --tiles " +
                         tiles.joinIntoString(",") + (first == 0 ? " --title Parts" : "");
        const auto whole = dir.getChildFile("whole" + group + ".mov");
        // The reference film is rendered by one process.
        const auto one = render(job + " --jobs 1 --out " + quoted(whole));
        ASSERT_EQ(one.status, 0) << one.errorText;

        // {} is GNU parallel's placeholder, replaced by each of 1, 2 and 3 after :::. Each job
        // therefore renders --part k/3 into part<group>-k.mov.
        const auto part = dir.getChildFile("part" + group + "-{}.mov");
        // --halt now,fail=1 stops the other jobs at the first failure. parallel's stderr goes to a
        // file that is printed if the exit status is not 0.
        ASSERT_EQ(shell("parallel --will-cite --halt now,fail=1 " +
                        juce::String(LIRN_RENDER_PATH).quoted('\'') + " " + job +
                        " --part {}/3 --out " + quoted(part) + " ::: 1 2 3 2>" +
                        quoted(dir.getChildFile("parallel.txt"))),
                  0)
            << dir.getChildFile("parallel.txt").loadFileAsString();
        const auto joined = dir.getChildFile("joined" + group + ".mov");
        juce::String parts;
        // The parts are named to --join from 3 down to 1, so an equal film also shows that the
        // join does not depend on the order the parts are given in.
        for (int k = 3; k >= 1; --k)
            parts << " "
                  << quoted(dir.getChildFile("part" + group + "-" + juce::String(k) + ".mov"));
        const auto join = render("--join --out " + quoted(joined) + parts);
        ASSERT_EQ(join.status, 0) << join.errorText;
        // A successful join writes exactly one line to stderr, naming the film.
        EXPECT_EQ(join.errorText, "LIRN offline: wrote " + joined.getFullPathName() + "\n");
        // Stops at the first group that differs, so one fault is not reported seven times.
        if (! sameFilm(whole, joined))
            break;
    }
}

// The default run makes its parts side by side and joins them: the film of one process.
TEST(RenderParts, JobsSideBySideMakeTheFilmOfOneProcess)
{
    if (const auto missing = musicToolsMissing(); missing.isNotEmpty())
        GTEST_SKIP() << missing;
    ScratchFolder scratch;
    const auto& dir = scratch.folder;
    // Tile ids from both ranges used in the test above.
    const auto job = "--input " + quoted(song(dir)) + kJob + " --tiles 4,101,27,110";
    const auto one = dir.getChildFile("one.mp4"), split = dir.getChildFile("split.mp4");
    ASSERT_EQ(render(job + " --jobs 1 --out " + quoted(one)).status, 0);
    // The parts of a run killed outright: removed once stale, left while they may be written.
    const auto stale = dir.getChildFile(".split.mp4.parts-Ab12Cd");
    const auto fresh = dir.getChildFile(".split.mp4.parts-Ef34Gh");
    for (const auto& folder : { stale, fresh })
        ASSERT_TRUE(folder.getChildFile("part-1.mov").create().wasOk());
    // Both the file and its folder are set two minutes back, so neither looks recently written.
    ASSERT_EQ(shell("touch -d '2 minutes ago' " + quoted(stale) + "/part-1.mov " + quoted(stale)),
              0);
    // Three jobs make their own parts beside the output. The run is expected to remove the stale
    // folder and leave the fresh one, which may still be in use.
    const auto run = render(job + " --jobs 3 --out " + quoted(split));
    ASSERT_EQ(run.status, 0) << run.errorText;
    EXPECT_EQ(run.errorText, "LIRN offline: wrote " + split.getFullPathName() + "\n");
    // The result is not needed here, because sameFilm reports its own failures.
    sameFilm(one, split);
    // No part and no hidden file of this run is left beside the film.
    EXPECT_FALSE(stale.exists());
    EXPECT_TRUE(fresh.getChildFile("part-1.mov").existsAsFile());
    // The ".*" pattern matches names starting with a dot. Only the fresh folder may remain.
    EXPECT_EQ(dir.findChildFiles(juce::File::findFilesAndDirectories, false, ".*").size(), 1);
}

// With LIRN_PART_REPORT set, a run in one process and a run in parts tell the process that started
// them the frames to film, the renderer, and the frames filmed so far, rising to the last.
TEST(RenderParts, ARunStartedByAnotherProcessReportsItsProgress)
{
    if (const auto missing = musicToolsMissing(); missing.isNotEmpty())
        GTEST_SKIP() << missing;
    ScratchFolder scratch;
    const auto& dir = scratch.folder;
    // No --tiles option, so the report is checked for the default look.
    const auto job = "--input " + quoted(song(dir)) + kJob;
    for (const int jobs : { 1, 3 })
    {
        SCOPED_TRACE(jobs);
        const auto report = dir.getChildFile("report.txt");
        // With LIRN_PART_REPORT set, the report lines are expected on stdout and captured to
        // report.txt. stderr is thrown away.
        ASSERT_EQ(shell("LIRN_PART_REPORT=1 " + juce::String(LIRN_RENDER_PATH).quoted('\'') + " " +
                        job + " --jobs " + juce::String(jobs) + " --out " +
                        quoted(dir.getChildFile("film.mp4")) + " >" + quoted(report) +
                        " 2>/dev/null"),
                  0);
        juce::StringArray lines;
        lines.addLines(report.loadFileAsString().trim());
        ASSERT_GE(lines.size(), 3);
        // Six seconds at 10 fps makes 60 frames.
        EXPECT_EQ(lines[0], "frames 60");
        EXPECT_TRUE(lines[1].startsWith("renderer ")) << lines[1];
        // Each filmed count must not fall below the one before it or go past 60. This is checked
        // for one process and for three parts alike.
        int last = 0;
        for (int i = 2; i < lines.size(); ++i)
        {
            ASSERT_TRUE(lines[i].startsWith("filmed ")) << lines[i];
            // The number after the first space: "filmed 24" gives 24.
            const int filmed = lines[i].fromFirstOccurrenceOf(" ", false, false).getIntValue();
            EXPECT_GE(filmed, last);
            EXPECT_LE(filmed, 60);
            last = filmed;
        }
    }
}

TEST(RenderParts, ASignalEndsEveryPartAndLeavesNoFile)
{
    ScratchFolder scratch;
    const auto& dir = scratch.folder;
    const auto music = musicFile(dir);
    const auto film = dir.getChildFile("film.mp4");
    // Known contents, to show that the interrupted run leaves the earlier film in place.
    ASSERT_TRUE(film.replaceWithText("the previous film"));
    // exec replaces the shell with the renderer, so the signal sent to the started process reaches
    // the renderer itself. --dur 600 keeps it running until the signal comes.
    const auto line = juce::String("exec ") + LIRN_RENDER_PATH + " --input " + quoted(music) +
                      " --out " + quoted(film) + " --jobs 2 --dur 600 --size 320x320 2>/dev/null";
    for (const int signal : { SIGTERM, SIGINT })
    {
        SCOPED_TRACE(signal);
        const pid_t pid = startShell(line.toRawUTF8());
        ASSERT_GT(pid, 0);
        // Both parts are writing once their hidden films are there.
        const auto writing = [&dir]
        {
            int files = 0;
            for (const auto& folder :
                 dir.findChildFiles(juce::File::findDirectories, false, ".film.mp4.parts-*"))
                files += folder.getNumberOfChildFiles(juce::File::findFiles);
            return files;
        };
        // The signal is sent even if the wait times out, so the process is still reaped below.
        EXPECT_TRUE(waitFor([&] { return writing() == 2; }));
        ::kill(pid, signal);
        int status = 0;
        // waitpid reaps the renderer, which must end by the same signal rather than by exiting.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        // Two entries, the music and the old film, mean that no part folder or hidden film is
        // left.
        EXPECT_EQ(dir.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 2)
            << "left: " << dir.findChildFiles(juce::File::findFilesAndDirectories, true).size();
        EXPECT_EQ(film.loadFileAsString(), "the previous film");
        // The [1] and [.] brackets keep the regex from matching its own text in the shell's
        // command line, so only a real part-1.mov process is found.
        EXPECT_NE(shell("pgrep -f 'part-[1][.]mov' >/dev/null"), 0) << "a part still runs";
    }
}

// A part that fails ends the run with its reason; the other parts end with it and nothing stays.
TEST(RenderParts, APartThatFailsEndsTheRunWithItsReason)
{
    ScratchFolder scratch;
    const auto& dir = scratch.folder;
    const auto film = dir.getChildFile("film.mp4");
    ASSERT_TRUE(film.replaceWithText("the previous film"));
    // The second argument goes in front of the command. With XFSZ ignored, outgrowing the size
    // limit makes the write fail with an error instead of killing the process.
    const auto run = render("--input " + quoted(musicFile(dir)) + " --out " + quoted(film) +
                                " --jobs 2 --dur 12 --size 320x320",
                            "trap '' XFSZ; ulimit -f 400;");
    // Status 1, a failure during the run, as opposed to 2 or 64 for refused arguments.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.errorText.startsWith("LIRN offline: could not write the film"))
        << run.errorText;
    // Exactly one line for the whole run, even though two parts were writing.
    EXPECT_EQ(juce::StringArray::fromLines(run.errorText.trimEnd()).size(), 1) << run.errorText;
    EXPECT_EQ(film.loadFileAsString(), "the previous film");
    // Only the music and the old film remain, so no part output was left behind.
    EXPECT_EQ(dir.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 2);
}

TEST(RenderParts, PartOptionsAreCheckedLikeTheRest)
{
    ScratchFolder scratch;
    const auto in = "--input " + quoted(musicFile(scratch.folder)) + " --dur 6 --fps 10 ";
    // Each of these must be refused with status 64 and a message prefixed by the command's name.
    const char* const refused[] = {
        "--part 0/2 --out p.mov",           "--part 3/2 --out p.mov",
        "--part 1/2 --out p.mp4",           "--part one --out p.mov",
        "--part 1/4 --out p.mov",           "--jobs 0 --out f.mp4",
        "--part 1/2 --jobs 2 --out p.mov",  "--join --out f.mp4",
        "--join --out f.avi p.mov",         "--join p.mov",
        "--join --out f.mp4 --dur 3 p.mov",
    };
    for (const auto* args : refused)
    {
        // The --join cases take no --input, so the input prefix is left off for them.
        const auto run = render((juce::String(args).startsWith("--join") ? "" : in) + args);
        EXPECT_EQ(run.status, 64) << args << ": " << run.errorText;
        EXPECT_TRUE(run.errorText.startsWith("lirn-render: ")) << args << ": " << run.errorText;
    }
}
