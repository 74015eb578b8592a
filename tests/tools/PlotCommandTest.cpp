// lirn-analyze --plot: the picture's size, where its curve lies, and the picture's file rules.
#include "CommandRun.h"
#include "Palettes.h"
#include "TestWav.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <csignal>

using namespace lirn;
using namespace lirn::test;

namespace
{
constexpr int kNeon = 11; // its short-term colour is purple, its integrated colour cyan

juce::String analyze()
{
    return LIRN_ANALYZE_PATH;
}

// The row of column x (between the header and the time labels) nearest in colour to the
// short-term curve; -1 when no pixel there is near it.
int curveRow(const juce::Image& image, int x)
{
    const RGB curve = colourAt(paletteAt(kNeon), 0.65f);
    int best = -1;
    float bestDistance = 0.3f;
    for (int y = image.getHeight() / 4; y < image.getHeight() * 95 / 100; ++y)
    {
        const auto c = image.getPixelAt(x, y);
        const float distance = std::hypot(c.getFloatRed() - curve.r, c.getFloatGreen() - curve.g,
                                          c.getFloatBlue() - curve.b);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = y;
        }
    }
    return best;
}
} // namespace

// Ten quiet seconds, then ten loud: the curve lies low in the first half and 20 LU higher in
// the second, at either size.
TEST(AnalyzePlot, CurveFollowsTheLoudnessOverTime)
{
    const auto dir = scratchFolder("lirn-analyze-");
    const auto wav = dir.getChildFile("steps.wav");
    ASSERT_TRUE(writeFloatWav(
        wav, sineSegments(48000.0, 997.0, { { -30.0, 10.0 }, { -10.0, 10.0 } }), 48000.0));
    struct Case
    {
        const char* size;
        int width, height;
    };
    for (const Case c : { Case { "", 1600, 900 }, Case { "--size 800x450", 800, 450 } })
    {
        const auto png = dir.getChildFile("steps.png");
        const auto run = runCommand(analyze(), dir,
                                    juce::String("--plot steps.png --palette ") +
                                        juce::String(kNeon) + " " + c.size + " steps.wav");
        ASSERT_EQ(run.status, 0) << run.err;
        const auto image = juce::ImageFileFormat::loadFrom(png);
        ASSERT_EQ(image.getWidth(), c.width);
        ASSERT_EQ(image.getHeight(), c.height);
        const int quiet = curveRow(image, c.width * 30 / 100),
                  loud = curveRow(image, c.width * 70 / 100);
        ASSERT_GE(quiet, 0) << c.width;
        ASSERT_GE(loud, 0) << c.width;
        // 20 LU of an axis of at most 72 LU over most of the height.
        EXPECT_GT(quiet - loud, c.height / 8) << c.width;
        EXPECT_LT(quiet - loud, c.height * 6 / 10) << c.width;
        png.deleteFile();
    }
    dir.deleteRecursively();
}

// The picture's file is checked before anything is measured: the input itself, or a folder that
// is not there, is refused with the reason, and nothing is touched.
TEST(AnalyzePlot, RefusesToOverwriteItsInputOrWriteNowhere)
{
    const auto dir = scratchFolder("lirn-analyze-");
    ASSERT_TRUE(writeFloatWav(dir.getChildFile("tone.wav"),
                              sineSegments(48000.0, 997.0, { { -20.0, 1.0 } }), 48000.0));
    // A song with a picture's name: the one input a plot could be written over.
    const auto wav = dir.getChildFile("song.png");
    ASSERT_TRUE(dir.getChildFile("tone.wav").copyFileTo(wav));
    juce::MemoryBlock before;
    ASSERT_TRUE(wav.loadFileAsData(before));
    struct Case
    {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        { "--plot song.png song.png", "song.png: " },
        { "--plot nowhere/p.png tone.wav", "nowhere/p.png: " },
        { "--album --plot song.png tone.wav song.png", "song.png: " },
    };
    for (const auto& c : cases)
    {
        const auto run = runCommand(analyze(), dir, c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_TRUE(run.err.startsWith(juce::String("lirn-analyze: ") + c.says)) << run.err;
        EXPECT_TRUE(run.out.isEmpty()) << c.args; // refused before measuring
    }
    juce::MemoryBlock after;
    ASSERT_TRUE(wav.loadFileAsData(after));
    EXPECT_EQ(before, after);
    dir.deleteRecursively();
}

// The size limit stops the picture's write half-way: nothing hidden is left beside it, and the
// last picture stays. The signal then ends the run as it would have; ignored, the failed write
// is a bad output.
TEST(AnalyzePlot, AWriteCutShortLeavesNoHiddenFile)
{
    const auto dir = scratchFolder("lirn-analyze-");
    const auto wav = dir.getChildFile("tone.wav");
    ASSERT_TRUE(writeFloatWav(wav, sineSegments(48000.0, 997.0, { { -20.0, 1.0 } }), 48000.0));
    const auto plot = dir.getChildFile("plot.png");
    struct Case
    {
        const char* shell;
        int status;
    };
    const Case cases[] = {
        { "ulimit -f 20;", 128 + SIGXFSZ },
        { "trap '' XFSZ; ulimit -f 20;", 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shell);
        ASSERT_TRUE(plot.replaceWithText("the last plot"));
        const auto run =
            runCommand(juce::String(c.shell) + " " + analyze(), dir, "--plot plot.png tone.wav");
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status == 2)
        {
            EXPECT_EQ(run.err, "lirn-analyze: plot.png: file too large\n");
        }
        EXPECT_EQ(plot.loadFileAsString(), "the last plot");
        EXPECT_EQ(dir.findChildFiles(juce::File::findFiles, false, ".plot.png.*").size(), 0);
    }
    dir.deleteRecursively();
}
