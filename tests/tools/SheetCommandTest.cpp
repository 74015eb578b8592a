// lirn-render --sheet as scripts use it: the grid of stills it draws, their labels, the moments
// they show, and what it refuses.
#include "FilmProbe.h"
#include "PresetTable.h"
#include "RenderRun.h"
#include "SheetPicture.h"
#include "TestWav.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <csignal>
#include <set>
#include <string>

using namespace lirn::test;
using lirn::render::sheetGrid;

namespace
{
// Sample rate of the wave files these tests generate.
constexpr double kRate = 48000.0;
// Size of each still, the same numbers kSmall passes on the command line, so sheetGrid can predict
// the sheet's size and its cell rectangles.
constexpr int kStillW = 64, kStillH = 96;
// The leading space lets it be appended straight after other arguments; 64 is the smallest side a
// sheet accepts, which keeps the renders small.
const juce::String kSmall = " --size 64x96";

// Three seconds of silence, then three of loud programme-like noise.
juce::File halfSilentFile(const juce::File& dir)
{
    // A 0.0 level gives the silent first half at the same rate as the loud half.
    auto s = noise(kRate, 3.0, 0.0, 1);
    // The loud half is low-passed at 3000 Hz and appended, so the file lasts six seconds and the
    // music starts at 3 s.
    append(s, lowPassed(noise(kRate, 3.0, 0.6, 3), kRate, 3000.0));
    // The space in the name checks that quoted() keeps the path as one shell word.
    const auto file = dir.getChildFile("half silent.wav");
    EXPECT_TRUE(writeFloatWav(file, s, kRate));
    return file;
}

// With brightest set, returns the highest pixel brightness in r, which shows whether anything was
// drawn at all; otherwise returns the mean over r, which tells a still lit across its area from
// one with only a few bright pixels.
float brightness(const juce::Image& image, juce::Rectangle<int> r, bool brightest)
{
    float most = 0.0f, sum = 0.0f;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
        {
            // getBrightness runs from 0 to 1, so the thresholds the callers use are fractions of
            // full white.
            const float b = image.getPixelAt(x, y).getBrightness();
            most = std::max(most, b);
            sum += b;
        }
    return brightest ? most : sum / static_cast<float>(r.getWidth() * r.getHeight());
}

// A part of the picture as bytes, to tell parts apart.
std::string pixelsOf(const juce::Image& image, juce::Rectangle<int> r)
{
    // The colour strings of the pixels are concatenated, so two regions compare equal only when
    // every pixel matches; the result serves as a set key.
    std::string bytes;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            bytes += image.getPixelAt(x, y).toDisplayString(false).toStdString();
    return bytes;
}

// Every still drawn, every label written and no two labels alike.
void expectLabelledStills(const juce::Image& image, const lirn::render::SheetGrid& grid)
{
    // Labels are collected as pixel strings and duplicates collapse in the set, so a size below
    // grid.count means two cells show the same text.
    std::set<std::string> labels;
    for (int i = 0; i < grid.count; ++i)
    {
        // Tested by its peak: a still needs at least one visibly drawn pixel, not a bright area.
        EXPECT_GT(brightness(image, grid.still(i), true), 0.15f) << "still " << i;
        // Label text must reach at least half brightness somewhere in its box.
        EXPECT_GT(brightness(image, grid.label(i), true), 0.5f) << "label " << i;
        labels.insert(pixelsOf(image, grid.label(i)));
    }
    EXPECT_EQ(labels.size(), static_cast<size_t>(grid.count));
    // The header area must hold something as bright as the labels.
    EXPECT_GT(brightness(image, grid.header(), true), 0.5f);
}
} // namespace

// With --preset all, the sheet shows one still per preset at the 2.5 s moment, and the run must
// print only the single line naming the sheet it wrote.
TEST(SheetCommand, EveryPresetAtOneMomentLabelledInAGrid)
{
    ScratchFolder scratch;
    const auto music = musicFile(scratch.folder);
    const auto sheet = scratch.folder.getChildFile("looks.png");
    const auto run = render("--input " + quoted(music) + " --sheet " + quoted(sheet) +
                            " --preset all --start 2.5" + kSmall);
    ASSERT_EQ(run.status, 0) << run.errorText;
    // Success is reported on standard error, which render captures; its standard output is thrown
    // away.
    EXPECT_EQ(run.errorText, "LIRN offline: wrote " + sheet.getFullPathName() + "\n");

    const auto image = juce::ImageFileFormat::loadFrom(sheet);
    // The grid is predicted from the preset count and the still size alone, and the image must
    // match it exactly in width and height.
    const auto grid = sheetGrid(lirn::kNumPresets, kStillW, kStillH);
    ASSERT_EQ(image.getWidth(), grid.width);
    ASSERT_EQ(image.getHeight(), grid.height);
    expectLabelledStills(image, grid);
    // Each preset has a look of its own; the cells past the last are left empty.
    std::set<std::string> looks;
    for (int i = 0; i < grid.count; ++i)
        looks.insert(pixelsOf(image, grid.still(i)));
    // One distinct pixel string per preset shows that no two presets drew the same picture.
    EXPECT_EQ(looks.size(), static_cast<size_t>(lirn::kNumPresets));
    // Cells from grid.count up to columns * rows fill out the last row and must stay dark, under
    // 0.1 at their brightest.
    for (int i = grid.count; i < grid.columns * grid.rows; ++i)
        EXPECT_LT(brightness(image, grid.still(i), true), 0.1f) << "cell " << i;
}

// The flare lights up where the music plays: which stills light up shows which moments they are.
TEST(SheetCommand, TwelveMomentsSpreadOverTheRange)
{
    ScratchFolder scratch;
    const auto input = halfSilentFile(scratch.folder);
    struct Case
    {
        const char* range;
        const char* lit; // one letter a still, in reading order: '-' silent, 'x' playing
    };
    // On the six-second file a still lights up only when its moment falls in the loud half. In the
    // last case the huge --dur is cut at the end of the file, giving the range 2 s to 6 s, and
    // only its first three stills fall in the silence.
    const Case cases[] = {
        { "", "------xxxxxx" },                    // the whole file
        { "--start 3", "xxxxxxxxxxxx" },           // to the end
        { "--dur 3", "------------" },             // from the start
        { "--start 2 --dur 1e9", "---xxxxxxxxx" }, // cut at the end of the file
    };
    // Each range gives twelve moments, so the same twelve-cell grid is expected in every case.
    const auto grid = sheetGrid(12, kStillW, kStillH);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.range);
        // Every case writes to the same path and reloads the image after its own run.
        const auto sheet = scratch.folder.getChildFile("moments.png");
        const auto run = render("--input " + quoted(input) + " --sheet " + quoted(sheet) +
                                " --tiles 1 " + c.range + kSmall);
        ASSERT_EQ(run.status, 0) << run.errorText;
        const auto image = juce::ImageFileFormat::loadFrom(sheet);
        ASSERT_EQ(image.getWidth(), grid.width);
        ASSERT_EQ(image.getHeight(), grid.height);
        expectLabelledStills(image, grid);
        juce::String lit;
        for (int i = 0; i < grid.count; ++i)
            lit << (brightness(image, grid.still(i), false) > 0.1f ? "x" : "-");
        EXPECT_EQ(lit, c.lit);
    }
}

// Every bad request must fail without touching kept.png or leaving a new file behind. Status 64 is
// a bad argument, followed by the usage; status 2 is a failure met while running, reported on one
// line.
TEST(SheetCommand, RefusesWhatASheetCannotShowAndKeepsTheLastSheet)
{
    ScratchFolder scratch;
    const auto& dir = scratch.folder;
    const auto music = musicFile(dir);
    const auto kept = dir.getChildFile("kept.png");
    // Placeholder text rather than a PNG, so any overwrite shows up in the checks at the end.
    ASSERT_TRUE(kept.replaceWithText("the last sheet"));
    // A song with a picture's name: the one file a sheet of it could be written over.
    const auto songPng = dir.getChildFile("song.png");
    // song.png holds the same bytes as music.wav, so it is both a readable input and a name a
    // sheet could take.
    ASSERT_TRUE(music.copyFileTo(songPng));
    const auto empty = dir.getChildFile("empty.wav");
    // A wave file with no samples; its reason is not checked, only the path prefix.
    ASSERT_TRUE(writeFloatWav(empty, {}, kRate));
    // A directory with a .png name, which must be refused as a place to write the sheet.
    ASSERT_TRUE(dir.getChildFile("folder.png").createDirectory());

    const auto in = "--input " + quoted(music);
    const auto sheet = " --sheet " + quoted(kept);
    struct Case
    {
        juce::String args;
        int status;
        juce::String line;
    };
    // Builds the prefix that each runtime failure line starts with; the cases with an empty reason
    // match only this prefix.
    const auto offline = [](const juce::File& file, const juce::String& why)
    { return "LIRN offline: " + file.getFullPathName() + ": " + why; };
    // The names are taken from the preset table in its order, so the expected message follows any
    // change to the presets.
    juce::StringArray presetNames;
    for (const auto& row : lirn::kPresets)
        presetNames.add(row.name);
    // For example, --start 3.9 on the four-second music leaves 0.1 s, under the 0.4 s that twelve
    // moments need.
    const Case cases[] = {
        { in + sheet + " --out film.mp4", 64, "give --out for a film or --sheet, not both" },
        { in + " --sheet looks.jpg", 64, "--sheet must end in .png" },
        { in + sheet + " --fps 60", 64, "--fps belongs to films, not to --sheet" },
        { in + sheet + " --title T", 64, "--title belongs to films, not to --sheet" },
        { in + sheet + " --artwork a.png", 64, "--artwork belongs to films, not to --sheet" },
        { in + " --out film.mp4 --preset all", 64, "--preset all needs --sheet SHEET.png" },
        { in + sheet + " --preset all --tiles 1", 64, "--tiles does not go with --preset all" },
        { in + sheet + " --preset all --palette 2", 64, "--palette does not go with --preset all" },
        { in + sheet + " --preset all --dur 3", 64, "--dur does not go with --preset all" },
        { in + sheet + " --size 1200x800", 64,
          "a sheet's --size is each still's, 64 to 1080 a side" },
        { in + sheet + " --size 32x96", 64, "a sheet's --size is each still's, 64 to 1080 a side" },
        { in + sheet + " --preset nothing-like-it", 64,
          "no preset \"nothing-like-it\"; the presets are: " + presetNames.joinIntoString(", ") },
        { in + sheet + " --preset ''", 64,
          "no preset \"\"; the presets are: " + presetNames.joinIntoString(", ") },
        { in + sheet + " --start 3.9", 2,
          offline(music, "the range 0:03.9 to 0:04.0 is too short for twelve moments (at least "
                         "0.4 s)") },
        { in + sheet + " --start 4.5", 2,
          offline(music, "--start is past the end of the file (0:04.0)") },
        { in + sheet + " --preset all --start 9", 2,
          offline(music, "--start is past the end of the file (0:04.0)") },
        { "--input " + quoted(songPng) + " --sheet " + quoted(songPng), 2,
          offline(songPng, "is the input file") },
        { in + " --sheet " + quoted(dir.getChildFile("folder.png")), 2,
          offline(dir.getChildFile("folder.png"), "is a directory") },
        { "--input " + quoted(empty) + sheet, 2, offline(empty, "") },
        { "--input " + quoted(dir.getChildFile("gone.wav")) + sheet, 2,
          offline(dir.getChildFile("gone.wav"), "") },
    };
    for (const auto& c : cases)
    {
        // No environment prefix: each case runs in the shell the test inherits.
        const auto run = render(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        // trimEnd drops the final newline so it adds no empty last line to the count.
        const auto lines = juce::StringArray::fromLines(run.errorText.trimEnd());
        if (c.status == 64)
        {
            // The reason, then the usage.
            EXPECT_EQ(lines[0], "lirn-render: " + c.line) << c.args;
            EXPECT_TRUE(lines[1].startsWith("usage: lirn-render")) << c.args;
        }
        else
        {
            EXPECT_EQ(lines.size(), 1) << run.errorText;
            // startsWith, because for an empty or missing input only the path prefix is fixed.
            EXPECT_TRUE(lines[0].startsWith(c.line)) << c.args << ": " << run.errorText;
        }
    }
    // kept.png still holds the placeholder after every refused run.
    EXPECT_EQ(kept.loadFileAsString(), "the last sheet");
    juce::MemoryBlock song, asPng;
    ASSERT_TRUE(music.loadFileAsData(song) && songPng.loadFileAsData(asPng));
    // The input named as its own sheet is byte for byte unchanged; the five entries expected next
    // are music.wav, kept.png, song.png, empty.wav and folder.png.
    EXPECT_EQ(asPng, song);
    // Nothing left beside them: no sheet, no temporary file.
    EXPECT_EQ(dir.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 5);
}

// The size limit stops the write half-way: the signal it raises waits for the temporary file to
// go, and where the signal is ignored the failed write is a bad output.
TEST(SheetCommand, AWriteCutShortKeepsTheLastSheetAndLeavesNothing)
{
    ScratchFolder scratch;
    const auto& dir = scratch.folder;
    const auto input = halfSilentFile(dir);
    const auto kept = dir.getChildFile("kept.png");
    struct Case
    {
        const char* shell;
        int status;
        const char* line;
    };
    // ulimit -f 20 caps the size of written files, so the sheet's write fails part way. Left
    // alone, SIGXFSZ ends the program and the shell reports 128 plus the signal number; with the
    // signal ignored, the write fails and the program exits with 2 and one line.
    const Case cases[] = {
        { "ulimit -f 20;", 128 + SIGXFSZ, "" },
        { "trap '' XFSZ; ulimit -f 20;", 2, ": file too large" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shell);
        // Restored before each pass so that both cases start from the same placeholder.
        ASSERT_TRUE(kept.replaceWithText("the last sheet"));
        const auto run =
            render("--input " + quoted(input) + " --sheet " + quoted(kept) + " --tiles 1" + kSmall,
                   c.shell);
        EXPECT_EQ(run.status, c.status) << run.errorText;
        if (c.status == 2)
        {
            // Only when the signal is ignored does the program print its own line; a run ended by
            // the signal is not checked for text.
            EXPECT_EQ(run.errorText, "LIRN offline: " + kept.getFullPathName() + c.line + "\n");
        }
        // The placeholder survives in both cases, and afterwards only the input and kept.png
        // remain in the folder.
        EXPECT_EQ(kept.loadFileAsString(), "the last sheet");
        // The input and the sheet: no hidden temporary file beside them.
        EXPECT_EQ(dir.getNumberOfChildFiles(juce::File::findFiles), 2);
    }
}
