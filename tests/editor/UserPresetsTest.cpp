// User presets as files: the format, listing, saving, loading, deleting, broken files and a
// folder that cannot be written.
#include "UserPresets.h"
#include "EditorRig.h"
#include "NamePanel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace lirn::test;

namespace
{
// A user-preset folder of its own for one test. CTest runs test programs side by side: the name
// carries the process and the folder exists at once, so no two tests can pick the same one.
struct PresetFolder
{
    // root is declared before env, so it exists before its path is handed to ScopedEnv, which sets
    // XDG_DATA_HOME for the life of the object.
    PresetFolder()
        : root(juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getNonexistentChildFile("lirn-user-presets-" + juce::String(::getpid()), "")),
          env("XDG_DATA_HOME", root.getFullPathName().toRawUTF8())
    {
        // Only the root is created; the preset folder beneath it is left to the code under test or
        // to write().
        root.createDirectory();
    }
    // Permissions are restored first: a case that made the preset folder read-only would otherwise
    // stop its contents from being removed.
    ~PresetFolder()
    {
        ::chmod(dir().getFullPathName().toRawUTF8(), 0755);
        root.deleteRecursively();
    }

    // The location userPresetFolder() is expected to give under this root.
    juce::File dir() const { return root.getChildFile("Quenmoor/LIRN/presets"); }
    // Creates the preset folder if it is missing and overwrites any file of that name, returning
    // the file.
    juce::File write(const juce::String& fileName, const juce::String& text) const
    {
        dir().createDirectory();
        const auto file = dir().getChildFile(fileName);
        file.replaceWithText(text);
        return file;
    }

    juce::File root;
    ScopedEnv env;
};

juce::StringArray namesOf(const std::vector<lirn::PresetFile>& presets)
{
    juce::StringArray names;
    for (const auto& preset : presets)
        names.add(preset.name);
    return names;
}

// Finds a listed preset by its shown name; on a miss it records a failure and returns an empty
// entry, so the test carries on to its later checks.
lirn::PresetFile entryNamed(LirnEditor& e, const juce::String& name)
{
    for (const auto& preset : e.presets.userPresets())
        if (preset.name == name)
            return preset;
    ADD_FAILURE() << "no user preset " << name;
    return {};
}
} // namespace

TEST(UserPresets, TheFolderFollowsXdgDataHome)
{
    PresetFolder folder;
    // Asking for the folder also creates it.
    EXPECT_EQ(lirn::userPresetFolder(), folder.dir());
    EXPECT_TRUE(folder.dir().isDirectory()) << "made when asked for";
    {
        // A relative XDG_DATA_HOME is ignored and the folder falls back to .local/share under
        // home; the previous value returns when this scope ends.
        const ScopedEnv relative("XDG_DATA_HOME", "relative/path");
        const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
        EXPECT_EQ(lirn::userPresetFolder(),
                  home.getChildFile(".local/share/Quenmoor/LIRN/presets"));
    }
}

TEST(UserPresets, AHandWrittenFileLoadsWithTheFileDefaults)
{
    PresetFolder folder;
    // The file gives only a layout and one tile; every other field has to come from the defaults.
    folder.write("by hand.json", "{ \"layout\": 1, \"tiles\": [22] }");
    EditorRig rig;
    auto& e = *rig.editor;
    e.presets.loadUserPreset(entryNamed(e, "by hand"));
    EXPECT_EQ(e.canvas.layoutIndex.load(), 1);
    // Layout 1 has two tiles: the file fills the first and the missing second is filled with 1.
    EXPECT_EQ(e.presets.tiles(), (std::vector<int> { 22, 1 }));
    // pendingTiles, what the canvas will take up next, matches the loaded tiles.
    EXPECT_EQ(e.canvas.pendingTiles, e.presets.tiles());
    // Palette 0, glow 0.8, stars 0.6 and speed 1.0 are the values a file gets when it names none.
    EXPECT_EQ(e.canvas.paletteIndex.load(), 0);
    EXPECT_FLOAT_EQ(e.canvas.glow.load(), 0.8f);
    EXPECT_FLOAT_EQ(e.canvas.stars.load(), 0.6f);
    EXPECT_FLOAT_EQ(e.canvas.speed.load(), 1.0f);
    EXPECT_EQ(e.presets.presetName(), "by hand");
    // The name is also written into the processor's state.
    EXPECT_EQ(e.processor.state["preset"].toString(), "by hand");
}

TEST(UserPresets, SaveListLoadAndDelete)
{
    PresetFolder folder;
    EditorRig rig;
    auto& e = *rig.editor;
    // Preset 14; the file below shows its layout 12, palette 3, six tiles and stars 0.85 along
    // with the glow set on the next line.
    e.presets.applyPreset(14);
    e.canvas.glow = 1.25f;
    // The name is trimmed before it is used as the file's stem and the preset's name.
    e.presets.saveUserPreset("  bass check  ");
    EXPECT_EQ(e.bar.flashText(), "saved bass check");
    EXPECT_EQ(e.presets.presetName(), "bass check");
    const auto file = folder.dir().getChildFile("bass check.json");
    ASSERT_TRUE(file.existsAsFile());
    // JUCE's JSON writer, multi-line, with "\n" line endings.
    EXPECT_EQ(file.loadFileAsString(),
              "{\n  \"layout\": 12,\n  \"palette\": 3,\n  \"tiles\": [\n    4,\n    109,\n    30,\n"
              "    104,\n    107,\n    108\n  ],\n  \"glow\": 1.25,\n  \"speed\": 1.0,\n"
              "  \"sens\": 1.0,\n  \"lineW\": 1.0,\n  \"stars\": 0.85\n}\n");

    // The listing keeps only regular .json files, so notes.txt and the folder named folder.json
    // are left out; the order comes out B, bass check, c.
    folder.write("B.json", "{}");
    folder.write("c.json", "{}");
    folder.write("notes.txt", "not a preset");
    folder.dir().getChildFile("folder.json").createDirectory();
    EXPECT_EQ(namesOf(e.presets.userPresets()), juce::StringArray({ "B", "bass check", "c" }));

    // Preset 0 first, so the load below visibly changes layout, tiles, glow and palette.
    e.presets.applyPreset(0);
    e.presets.loadUserPreset(entryNamed(e, "bass check"));
    EXPECT_EQ(e.canvas.layoutIndex.load(), 12);
    EXPECT_EQ(e.presets.tiles(), (std::vector<int> { 4, 109, 30, 104, 107, 108 }));
    EXPECT_FLOAT_EQ(e.canvas.glow.load(), 1.25f);
    EXPECT_EQ(e.canvas.paletteIndex.load(), 3);

    e.presets.deleteUserPreset(entryNamed(e, "c"));
    // Deleting a preset other than the current one leaves the current name alone.
    EXPECT_EQ(e.presets.presetName(), "bass check") << "deleting another one keeps the name";
    e.presets.deleteUserPreset(entryNamed(e, "bass check"));
    // Deleting the current preset turns the name to custom, both here and in the processor's
    // state.
    EXPECT_EQ(e.presets.presetName(), "custom");
    EXPECT_EQ(e.processor.state["preset"].toString(), "custom");
    EXPECT_EQ(e.bar.flashText(), "deleted bass check");
    EXPECT_EQ(namesOf(e.presets.userPresets()), juce::StringArray({ "B" }));
}

TEST(UserPresets, NamesTheLegalFileNameChangesAreSavedListedLoadedAndDeleted)
{
    PresetFolder folder;
    EditorRig rig;
    auto& e = *rig.editor;
    // Written by hand: the name keeps characters a save would drop.
    folder.write("what?.json", "{ \"layout\": 2, \"tiles\": [5, 6] }");
    // A name loaded from an existing file is kept as written, "?" included.
    e.presets.loadUserPreset(entryNamed(e, "what?"));
    EXPECT_EQ(e.presets.presetName(), "what?");
    EXPECT_EQ(e.presets.tiles(), (std::vector<int> { 5, 6 }));
    e.presets.deleteUserPreset(entryNamed(e, "what?"));
    EXPECT_FALSE(folder.dir().getChildFile("what?.json").exists());

    // Saved: the name becomes the stem of the file written.
    e.presets.saveUserPreset("a/b: c?");
    // "/", ":" and "?" are dropped, so "a/b: c?" becomes "ab c", both as the file's stem and as
    // the preset's name.
    EXPECT_EQ(e.presets.presetName(), "ab c");
    EXPECT_TRUE(folder.dir().getChildFile("ab c.json").existsAsFile());

    // Nothing usable: nothing is written and nothing says saved.
    e.presets.saveUserPreset("///");
    // Nothing is left once the slashes go, so the save fails and the listing still shows only "ab
    // c".
    EXPECT_TRUE(e.bar.flashText().startsWith("could not save")) << e.bar.flashText();
    EXPECT_EQ(namesOf(e.presets.userPresets()), juce::StringArray({ "ab c" }));
}

TEST(UserPresets, BrokenFilesLoadAsDefaultsOrChangeNothing)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool loads;
        int layout;
        std::vector<int> tiles;
        float glow, speed;
    };
    // A refused file changes nothing. Among those that load, wrong types and non-finite numbers
    // fall back to the defaults, and out-of-range values are clamped: layout 99 to 19, glow 7 to
    // 2.0, speed -2 to 0.2. In odd tiles, -7 becomes -1, "x" becomes 1 and 2.9 becomes 2, and only
    // as many entries as layout 9 has tiles, four here, are read.
    const Case cases[] = {
        { "not JSON", "layout = 3", false, 0, {}, 0, 0 },
        { "an array", "[1, 2, 3]", false, 0, {}, 0, 0 },
        { "empty", "", false, 0, {}, 0, 0 },
        { "truncated", "{ \"layout\": 3, \"til", false, 0, {}, 0, 0 },
        { "deeply nested", juce::String::repeatedString("[", 30000), false, 0, {}, 0, 0 },
        { "over 64 kB",
          "{ \"layout\": 1" + juce::String::repeatedString(" ", 70000) + "}",
          false,
          0,
          {},
          0,
          0 },
        { "wrong types",
          "{ \"layout\": \"9\", \"tiles\": \"1,2\", \"glow\": \"2\", \"speed\": [] }",
          true,
          0,
          { 1 },
          0.8f,
          1.0f },
        { "out of range",
          "{ \"layout\": 99, \"palette\": -4, \"glow\": 7, \"speed\": -2 }",
          true,
          19,
          { 1, 1, 1, 1 },
          2.0f,
          0.2f },
        { "not finite",
          "{ \"layout\": 1e400, \"glow\": 1e400, \"speed\": -1e400 }",
          true,
          0,
          { 1 },
          0.8f,
          1.0f },
        { "odd tiles",
          "{ \"layout\": 9, \"tiles\": [-7, 500, \"x\", 2.9, 1e300, 3, 4] }",
          true,
          9,
          { -1, 500, 1, 2 },
          0.8f,
          1.0f },
        { "a null object", "{ \"layout\": null, \"tiles\": null }", true, 0, { 1 }, 0.8f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PresetFolder folder;
        folder.write("broken.json", c.text);
        EditorRig rig;
        auto& e = *rig.editor;
        // Preset 0, whose name "control room" the refused cases expect to survive the load.
        e.presets.applyPreset(0);
        const auto before = e.presets.tiles();
        e.presets.loadUserPreset(entryNamed(e, "broken"));
        if (! c.loads)
        {
            EXPECT_EQ(e.presets.presetName(), "control room");
            EXPECT_EQ(e.presets.tiles(), before);
            EXPECT_TRUE(e.bar.flashText().startsWith("preset broken not loaded: "))
                << e.bar.flashText();
            continue;
        }
        EXPECT_EQ(e.presets.presetName(), "broken");
        EXPECT_EQ(e.canvas.layoutIndex.load(), c.layout);
        EXPECT_EQ(e.presets.tiles(), c.tiles);
        EXPECT_FLOAT_EQ(e.canvas.glow.load(), c.glow);
        EXPECT_FLOAT_EQ(e.canvas.speed.load(), c.speed);
        EXPECT_EQ(e.canvas.paletteIndex.load(), 0);
    }
}

TEST(UserPresets, PresetsThatAreNotRegularFilesAreRefusedWithoutWaiting)
{
    PresetFolder folder;
    folder.dir().createDirectory();
    // A FIFO would block a reader until some writer opened it; the test only finishes if the file
    // type is checked before anything is read.
    ASSERT_EQ(::mkfifo(folder.dir().getChildFile("fifo.json").getFullPathName().toRawUTF8(), 0600),
              0);
    // A link to /dev/zero, a device that never ends when read.
    ASSERT_TRUE(
        juce::File("/dev/zero").createSymbolicLink(folder.dir().getChildFile("zero.json"), true));
    EditorRig rig;
    auto& e = *rig.editor;
    e.presets.applyPreset(0);
    for (const auto* name : { "fifo", "zero" })
    {
        // The load returns false, and the flash gives the reason.
        EXPECT_FALSE(e.presets.loadUserPreset(entryNamed(e, name)));
        EXPECT_EQ(e.bar.flashText(),
                  "preset " + juce::String(name) + " not loaded: not a regular file");
        EXPECT_EQ(e.presets.presetName(), "control room");
    }
}

TEST(UserPresets, FailedWritesAreReportedAndLeaveTheOldFileWhole)
{
    struct Case
    {
        const char* what;
        std::function<void(const juce::File& dir)> spoil;
        const char* flash;
    };
    // Each spoil runs after keep.json is written and before the editor saves over it.
    const Case cases[] = {
        { "the folder is a file",
          [](const juce::File& dir)
          {
              dir.deleteRecursively();
              dir.replaceWithText("in the way");
          },
          "could not save keep: no preset folder" },
        { "the preset is a folder",
          [](const juce::File& dir)
          {
              dir.getChildFile("keep.json").deleteFile();
              dir.getChildFile("keep.json/inside").create();
          },
          "could not save keep: cannot replace the old preset" },
        // Root writes into read-only folders: CI runs as root, so this one runs only elsewhere.
        { "a read-only folder",
          [](const juce::File& dir) { ::chmod(dir.getFullPathName().toRawUTF8(), 0555); },
          "could not save keep: cannot write in the preset folder" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Root writes into read-only folders, so this case is skipped when running as root.
        if (juce::String(c.what) == "a read-only folder" && ::geteuid() == 0)
            continue;
        PresetFolder folder;
        const auto old = folder.write("keep.json", "{ \"layout\": 3 }");
        c.spoil(folder.dir());
        EditorRig rig;
        auto& e = *rig.editor;
        e.presets.saveUserPreset("keep");
        EXPECT_EQ(e.bar.flashText(), c.flash);
        EXPECT_EQ(e.presets.presetName(), "control room") << "nothing says saved";
        // The first case deletes the old file with its folder, so its text is checked only when it
        // still exists.
        if (old.existsAsFile())
        {
            EXPECT_EQ(old.loadFileAsString(), "{ \"layout\": 3 }");
        }
        if (folder.dir().isDirectory())
        {
            // Temporaries start with ".keep", as the last test's names show; none may be left
            // behind after a failed save.
            EXPECT_EQ(folder.dir().findChildFiles(juce::File::findFiles, false, ".keep*").size(), 0)
                << "no temporary is left";
        }
    }
}

TEST(UserPresets, NamesThatWouldNotBeListedAreRefusedByThePanelAndTheSave)
{
    // 101 repeats of one two-byte UTF-8 character, too long a name for both the panel and the
    // save.
    const auto longName = juce::String::repeatedString(juce::CharPointer_UTF8("\xc3\xa9"), 101);
    struct Case
    {
        juce::String typed;
        juce::String refusal; // empty when the name is saved
    };
    const Case cases[] = {
        { "  bass check  ", "" },
        { "a/b: c?", "" },
        { "../../escape", "a name cannot start with \".\"" },
        { ".", "a name cannot start with \".\"" },
        { " .hidden", "a name cannot start with \".\"" },
        { "~", "a name cannot start with \"~\"" },
        { "~root/x", "a name cannot start with \"~\"" },
        { "///", "the name has no usable characters" },
        { longName, "the name is too long" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        PresetFolder folder;
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        // Points the working directory inside the scanned root before anything runs.
        ASSERT_TRUE(folder.root.setAsCurrentWorkingDirectory()); // where "~" names would land
        EditorRig rig;
        auto& e = *rig.editor;
        NamePanel panel(e.presets.presetDir());
        juce::String given;
        panel.onDone = [&given](const juce::String& name) { given = name; };
        panel.name.setText(c.typed);
        // Calling onClick directly stands for the user pressing save.
        panel.save.onClick();
        EXPECT_EQ(panel.message.getText(), c.refusal);
        // On acceptance the panel hands over the trimmed text; on a refusal it hands over nothing.
        EXPECT_EQ(given, c.refusal.isEmpty() ? c.typed.trim() : juce::String());

        e.presets.saveUserPreset(c.typed);
        // The whole root is scanned, not just the preset folder, so a file that landed anywhere
        // else under it would be found; symlinks are not followed.
        const auto written = folder.root.findChildFiles(juce::File::findFiles, true, "*",
                                                        juce::File::FollowSymlinks::no);
        // Restored before the continue below, so every case starts from the original working
        // directory.
        cwd.setAsCurrentWorkingDirectory();
        if (c.refusal.isEmpty())
        {
            // The flash names the cleaned name that was actually saved.
            EXPECT_EQ(e.bar.flashText(), "saved " + e.presets.presetName());
            EXPECT_EQ(namesOf(e.presets.userPresets()),
                      juce::StringArray { e.presets.presetName() });
            continue;
        }
        // The save gives the same reason the panel gave, after the trimmed name.
        EXPECT_EQ(e.bar.flashText(), "could not save " + c.typed.trim() + ": " + c.refusal);
        EXPECT_TRUE(written.isEmpty()) << written[0].getFullPathName();
    }
}

TEST(UserPresets, TheNamePanelAsksBeforeReplacingAPreset)
{
    PresetFolder folder;
    folder.write("deep.json", "{ \"layout\": 3 }");
    folder.write("ab.json", "{ \"layout\": 4 }");
    // The panel is given the folder, so it can see which names would replace an existing file.
    NamePanel panel(folder.dir());
    juce::StringArray given;
    panel.onDone = [&given](const juce::String& name) { given.add(name); };
    const auto submit = [&panel](const juce::String& typed)
    {
        panel.name.setText(typed);
        panel.save.onClick();
        return panel.message.getText();
    };

    // A blank name gets no message and reaches onDone with nothing.
    EXPECT_EQ(submit("  "), "") << "blank: nothing is asked or saved";
    EXPECT_EQ(submit("deep"), "replaces the preset deep: Return again to replace");
    EXPECT_TRUE(given.isEmpty());
    // Another name is asked about afresh, even one that lands on another file.
    EXPECT_EQ(submit("a/b"), "replaces the preset ab: Return again to replace");
    EXPECT_TRUE(given.isEmpty());
    // The same text a second time confirms; onDone receives "a/b" as typed, not its cleaned form.
    submit("a/b");
    EXPECT_EQ(given, juce::StringArray { "a/b" }) << "the second Return replaces";
    submit("deeper");
    EXPECT_EQ(given, juce::StringArray({ "a/b", "deeper" })) << "a new name is saved at once";
}

// Saves at once each write a temporary of their own, so every one lands whole. A temporary that
// a killed save left is cleared by the next save of that preset; one still being written (changed
// lately) and another preset's are not.
TEST(UserPresets, SavesAtOnceNeverShareATemporaryAndOldLeftoversGo)
{
    PresetFolder folder;
    const auto dir = lirn::userPresetFolder();
    // Temporaries are named "." + file name + "." + six characters; old and other are dated two
    // hours back below, while fresh keeps its new time.
    const auto old = dir.getChildFile(".keep.json.Ab12Cd"),
               fresh = dir.getChildFile(".keep.json.Zz99Yy"),
               other = dir.getChildFile(".other.json.Ab12Cd");
    const auto longAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours(2);
    for (const auto& f : { old, fresh, other })
        ASSERT_TRUE(f.replaceWithText("partial"));
    // The old date marks them as left over; fresh's recent date marks it as a write still in
    // progress.
    ASSERT_TRUE(old.setLastModificationTime(longAgo) && other.setLastModificationTime(longAgo));

    lirn::PresetLook look;
    look.layout = 3;
    look.tiles = { 1, 2, 3, 4 };
    std::atomic<int> failed { 0 };
    std::vector<std::thread> savers;
    // Four threads each save the same preset 25 times, 100 saves racing on one file.
    for (int t = 0; t < 4; ++t)
        savers.emplace_back(
            [&]
            {
                for (int i = 0; i < 25; ++i)
                    if (lirn::writePresetFile(dir, "keep", look).error.isNotEmpty())
                        ++failed;
            });
    for (auto& saver : savers)
        saver.join();
    // Every save reported success.
    EXPECT_EQ(failed.load(), 0);
    // The file the race left reads whole, with the saved layout.
    const auto read = lirn::readPresetFile(dir.getChildFile("keep.json"));
    EXPECT_TRUE(read.error.isEmpty()) << read.error;
    EXPECT_EQ(read.look.layout, 3);
    EXPECT_FALSE(old.exists());
    EXPECT_TRUE(fresh.exists());
    EXPECT_TRUE(other.exists());
    // ".*" now matches only fresh and other: none of the 100 saves left a temporary, and old was
    // cleared.
    EXPECT_EQ(dir.findChildFiles(juce::File::findFiles, false, ".*").size(), 2);
}
