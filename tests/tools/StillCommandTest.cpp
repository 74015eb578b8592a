// lirn-still as scripts use it: exit statuses, the picture it writes, and the frame series.
#include "Signals.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>

namespace
{
juce::File scratchFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A fresh random name: a folder left by an earlier run never gives a name the shell splits.
    auto dir = juce::File::createTempFile(juce::String(".lirn-still-") + info->name());
    dir.createDirectory();
    return dir;
}

// The exit status; what the command printed on `stream` (1 or 2) goes to `printed`.
int runStill(const juce::String& args, int stream = 1, juce::String* printed = nullptr)
{
    const auto capture = juce::File::createTempFile(".txt");
    const auto command = juce::String(LIRN_STILL_PATH) + " " + args + " >/dev/null 2>&1 " +
                         juce::String(stream) + ">" + capture.getFullPathName();
    const int status = std::system(command.toRawUTF8());
    if (printed != nullptr)
        *printed = capture.loadFileAsString();
    capture.deleteFile();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(StillCommand, ExitStatuses)
{
    const auto dir = scratchFolder();
    const auto out = dir.getChildFile("out.png").getFullPathName();
    const auto garbage = dir.getChildFile("garbage.wav");
    garbage.replaceWithText("RIFF but not really a wave file");
    // Outputs that are no regular file: refused, and left as they are.
    const auto folder = dir.getChildFile("folder.png");
    ASSERT_TRUE(folder.createDirectory());
    const auto fifo = dir.getChildFile("fifo.png");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    struct Case
    {
        juce::String args;
        int status;
    };
    const Case cases[] = {
        { "", 64 },
        { "--signal silence --out " + out, 64 },                         // no tiles
        { "--signal silence --tiles 1", 64 },                            // no output
        { "--signal silence --input x.wav --tiles 1 --out " + out, 64 }, // two sources
        { "--signal silence --tiles 1 --fps 0 --out " + out, 64 },
        { "--signal silence --tiles 1 --every 5 --out " + out, 64 }, // --every without --dir
        { "--signal silence --tiles 1 --layout 20 --out " + out, 64 },
        { "--signal silence --tiles 1 --frobnicate --out " + out, 64 },
        { "--signal sine:0:-6 --tiles 1 --out " + out, 2 },
        { "--signal pink --tiles 1 --out " + out, 2 },
        { "--signal silence --tiles 1,x --out " + out, 2 },
        // Ids typed here that name no content (stored state would show the fallback visual).
        { "--signal silence --tiles 999 --out " + out, 2 },
        { "--signal silence --tiles 42 --out " + out, 2 },
        { "--signal silence --tiles 1,114 --out " + out, 2 },
        { "--signal silence --tiles -2 --out " + out, 2 },
        { "--signal silence --tiles 1,2,3,4,5,6,7,8,9,10 --out " + out, 2 },
        { "--signal silence --tiles 1 --size 1100by680 --out " + out, 2 },
        { "--signal silence --tiles 1 --size 0x680 --out " + out, 2 },
        { "--input " + dir.getChildFile("missing.wav").getFullPathName() + " --tiles 1 --out " +
              out,
          2 },
        { "--input " + garbage.getFullPathName() + " --tiles 1 --out " + out, 2 },
        { "--signal silence --tiles 1 --out " +
              dir.getChildFile("no/such/folder.png").getFullPathName(),
          2 },
        { "--signal silence --tiles 1 --out " + folder.getFullPathName(), 2 },
        { "--signal silence --tiles 1 --out " + fifo.getFullPathName(), 2 },
        // Numbers are read whole and in range, never wrapped or cut short.
        { "--signal silence --tiles 1 --size 4294968396x680 --out " + out, 2 },
        { "--signal silence --tiles 1 --fps 4294967356 --out " + out, 64 },
        { "--signal silence --tiles 4294967396 --out " + out, 2 },
        { "--signal silence --tiles 1 --seconds 0.2-5 --out " + out, 64 },
        { "--signal pink:--5 --tiles 1 --out " + out, 2 },
        { "--signal sine:1000:1-2 --tiles 1 --out " + out, 2 },
    };
    for (const auto& c : cases)
    {
        juce::String said;
        EXPECT_EQ(runStill(c.args, 2, &said), c.status) << c.args;
        // One line on a bad value; the usage after the line on a bad argument.
        EXPECT_EQ(said.trim().isEmpty() || said.trim().containsChar('\n'), c.status != 2)
            << c.args << ": " << said;
    }
    EXPECT_TRUE(folder.isDirectory() &&
                folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories) == 0);
    struct stat info
    {
    };
    EXPECT_TRUE(::stat(fifo.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO(info.st_mode));
    EXPECT_FALSE(juce::File(out).exists());
    juce::String help;
    EXPECT_EQ(runStill("--help", 1, &help), 0);
    EXPECT_TRUE(help.startsWith("usage: lirn-still")) << help;
    dir.deleteRecursively();
}

// A run that fails prints its one line and nothing else: the graphics library's own complaints
// stay off the terminal. A size limit reached while the picture is written leaves nothing hidden
// beside it; the signal then ends the run as usual, or, ignored, the write fails.
TEST(StillCommand, FailuresSayOneLineAndLeaveNoHiddenFile)
{
    const auto dir = scratchFolder();
    const auto out = dir.getChildFile("out.png");
    struct Case
    {
        const char* shell;
        int status;
        const char* says; // the start of the one line on stderr; empty for a signal
    };
    const Case cases[] = {
        { "LIBGL_DRIVERS_PATH=/nonexistent", 1, "lirn-still: headless OpenGL is not available" },
        { "ulimit -f 20;", 128 + SIGXFSZ, "" },
        { "trap '' XFSZ; ulimit -f 20;", 2, "lirn-still: out.png: file too large" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shell);
        ASSERT_TRUE(out.replaceWithText("the last picture"));
        const auto err = dir.getChildFile("err.txt");
        const auto command = "cd " + dir.getFullPathName().quoted('\'') + " && " + c.shell + " " +
                             LIRN_STILL_PATH +
                             " --signal pink:-18 --tiles 1 --seconds 0.2 --out out.png 2>err.txt";
        const int status = std::system(command.toRawUTF8());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status);
        const auto said = err.loadFileAsString();
        // The shell may name the signal; the program itself says nothing more than its line.
        if (*c.says != 0)
        {
            EXPECT_TRUE(said.startsWith(c.says)) << said;
            EXPECT_EQ(juce::StringArray::fromLines(said.trimEnd()).size(), 1) << said;
        }
        EXPECT_EQ(out.loadFileAsString(), "the last picture");
        EXPECT_EQ(dir.findChildFiles(juce::File::findFiles, false, ".out.png.*").size(), 0);
    }
    dir.deleteRecursively();
}

// A file in, the last frame out at the asked size, and every N-th frame in the folder.
TEST(StillCommand, WritesTheFrameAndTheSeries)
{
    const auto dir = scratchFolder();
    const auto wav = dir.getChildFile("tone.wav");
    {
        const auto s = lirn::test::sineSegments(44100.0, 440.0, { { -12.0, 1.0 } });
        std::unique_ptr<juce::AudioFormatWriter> w(juce::WavAudioFormat().createWriterFor(
            new juce::FileOutputStream(wav), 44100.0, 1, 16, {}, 0));
        ASSERT_NE(w, nullptr);
        const float* chans[] = { s.L.data() };
        ASSERT_TRUE(w->writeFromFloatArrays(chans, 1, static_cast<int>(s.size())));
    }
    const auto out = dir.getChildFile("still.png");
    const auto frames = dir.getChildFile("frames");
    ASSERT_EQ(runStill("--input " + wav.getFullPathName() +
                       " --tiles 1,2 --size 320x200 --seconds 0.5 --fps 20"
                       " --every 4 --dir " +
                       frames.getFullPathName() + " --out " + out.getFullPathName()),
              0);
    const auto image = juce::ImageFileFormat::loadFrom(out);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), 320);
    EXPECT_EQ(image.getHeight(), 200);
    // Two columns: the hairline at the middle is brighter than the background beside it.
    float hairline = 0.0f;
    for (int x = 158; x <= 161; ++x)
        hairline = std::max(hairline, image.getPixelAt(x, 100).getBrightness());
    EXPECT_GT(hairline, image.getPixelAt(150, 100).getBrightness() + 0.03f);
    // 10 frames, every 4th kept: frames 4 and 8.
    EXPECT_EQ(frames.getNumberOfChildFiles(juce::File::findFiles), 2);
    EXPECT_TRUE(frames.getChildFile("frame-00004.png").existsAsFile());
    EXPECT_TRUE(frames.getChildFile("frame-00008.png").existsAsFile());
    dir.deleteRecursively();
}
