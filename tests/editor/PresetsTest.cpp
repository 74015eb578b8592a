// The factory presets, the renaming table, stepping, layouts, palettes, the auto mode and the
// preset menu's item ids.
#include "Contents.h"
#include "EditorRig.h"
#include "PresetMenuIds.h"
#include "PresetTable.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

using namespace lirn::test;

namespace
{
// A user-preset folder of its own for one test, empty at the start.
struct PresetFolder
{
    // A random name made at once: test programs run side by side must never share a folder.
    PresetFolder()
        : root(juce::File::createTempFile("lirn-presets")),
          env("XDG_DATA_HOME", root.getFullPathName().toRawUTF8())
    {
        // The temporary name becomes a directory here, so that dir() and add() have a base folder
        // to create their subfolders under.
        root.createDirectory();
    }
    // The destructor body runs before any member is destroyed, so the folder is removed while env
    // still points XDG_DATA_HOME at it.
    ~PresetFolder() { root.deleteRecursively(); }

    // The user-preset folder beneath XDG_DATA_HOME, which env points at root.
    juce::File dir() const { return root.getChildFile("Quenmoor/LIRN/presets"); }
    // The default body is the smallest preset that still parses, with layout 0 and nothing else.
    void add(const juce::String& name, const juce::String& json = "{\"layout\": 0}") const
    {
        // Called on every add, so the first call builds the whole folder chain and later calls
        // find it already there.
        dir().createDirectory();
        // The file stem is the preset's name, so the stepping tests below depend on how these
        // names sort.
        dir().getChildFile(name + ".json").replaceWithText(json);
    }

    // root must stay declared before env, because members initialise in declaration order and
    // env's initialiser reads root's path.
    juce::File root;
    ScopedEnv env;
};
} // namespace

TEST(PresetTable, EveryPresetNamesAsManyShownContentsAsItsLayoutHasTiles)
{
    const auto& registry = lirn::allContents();
    std::set<std::string> names;
    // The group check starts at 'm', the first group, so the first preset may belong to any of the
    // three groups.
    char lastGroup = 'm';
    for (const auto& preset : lirn::kPresets)
    {
        SCOPED_TRACE(preset.name);
        // insert() returns false in .second when the name is already in the set.
        EXPECT_TRUE(names.insert(preset.name).second) << "names are unique";
        EXPECT_EQ(juce::String(preset.name), juce::String(preset.name).toLowerCase());
        // These are ASSERTs rather than EXPECTs because preset.layout indexes kLayouts below.
        ASSERT_GE(preset.layout, 0);
        ASSERT_LT(preset.layout, lirn::kNumLayouts);
        EXPECT_GE(preset.palette, 0);
        EXPECT_LT(preset.palette, lirn::kNumPalettes);
        // Grouped in the order m, v, x, as the menu's section headers expect.
        EXPECT_GE(std::string("mvx").find(preset.group), std::string("mvx").find(lastGroup));
        lastGroup = preset.group;

        const int count = lirn::kLayouts[preset.layout].count;
        // All kMaxTiles slots are walked: the first count must name a visual or a meter, and every
        // slot after them must hold 0.
        for (int i = 0; i < lirn::kMaxTiles; ++i)
        {
            const int id = preset.tiles[i];
            if (i < count)
                EXPECT_TRUE(registry.visuals.find(id) != nullptr ||
                            registry.meters.find(id) != nullptr)
                    << "tile " << i << " names no content: " << id;
            else
                EXPECT_EQ(id, 0) << "tile " << i << " lies beyond the layout";
        }
    }
}

TEST(PresetTable, EveryOldNameFindsAPresetAndOtherNamesStay)
{
    for (const auto& alias : lirn::kPresetAliases)
    {
        // Each alias must rename to a preset that exists, and its old name must no longer find one
        // itself.
        EXPECT_GE(lirn::findPreset(alias.newName), 0) << alias.oldName;
        EXPECT_STREQ(lirn::presetAlias(alias.oldName), alias.newName);
        EXPECT_LT(lirn::findPreset(alias.oldName), 0) << "an old name is no current name";
    }
    // A name without an alias comes back unchanged, and the lookup is case-sensitive, so "Console"
    // is not treated as "console".
    EXPECT_STREQ(lirn::presetAlias("desk"), "desk");
    EXPECT_STREQ(lirn::presetAlias("Console"), "Console") << "matched exactly";
    // The juce::String overload follows the same table.
    EXPECT_EQ(lirn::presetAlias(juce::String("master bus")), "bus check");
}

TEST(Presets, ApplyingOneSetsLayoutTilesPaletteAndName)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.presets.applyPreset(lirn::findPreset("signal"));
    // The expected layout, palette and tiles are the "signal" row of kPresets.
    EXPECT_EQ(e.canvas.layoutIndex.load(), 12);
    EXPECT_EQ(e.canvas.paletteIndex.load(), 3);
    EXPECT_EQ(e.presets.tiles(), (std::vector<int> { 4, 109, 30, 104, 107, 108 }));
    EXPECT_EQ(e.presets.presetName(), "signal");
    // The canvas receives the same tiles as pending, and the processor state keeps the name and
    // the tiles joined by commas.
    EXPECT_EQ(e.canvas.pendingTiles, e.presets.tiles());
    EXPECT_EQ(e.processor.state["preset"].toString(), "signal");
    EXPECT_EQ(e.processor.state["tiles"].toString(), "4,109,30,104,107,108");
    // The bar's buttons take the palette's c2 colour.
    EXPECT_EQ(e.bar.prevButton.colour, paletteColour(lirn::kPalettes[3].c2));

    // Out-of-range indices clamp: 99 lands on the last preset and -3 on the first.
    e.presets.applyPreset(99);
    EXPECT_EQ(e.presets.presetName(), "mastering") << "indices clamp";
    e.presets.applyPreset(-3);
    EXPECT_EQ(e.presets.presetName(), "control room");
}

TEST(Presets, SteppingWrapsAtBothEndsWithAndWithoutUserPresets)
{
    struct Case
    {
        const char* from;
        int direction;
        bool userPresets;
        const char* expect;
        const char* flash;
    };
    // There are 46 factory presets, with "control room" first and "mastering" last, and the flash
    // is one-based, "index / total". From "custom", +1 goes to the first and -1 to the last. User
    // presets follow the factory ones, sorted without regard to case, so "a" is 47 and "B" is 48
    // of 48.
    const Case cases[] = {
        { "mastering", +1, false, "control room", "1 / 46" },
        { "control room", -1, false, "mastering", "46 / 46" },
        { "custom", +1, false, "control room", "1 / 46" },
        { "custom", -1, false, "mastering", "46 / 46" },
        { "desk", +1, false, "bus check", "5 / 46" },
        { "mastering", +1, true, "a", "47 / 48" },
        { "a", +1, true, "B", "48 / 48" },
        { "B", +1, true, "control room", "1 / 48" },
        { "control room", -1, true, "B", "48 / 48" },
        { "custom", -1, true, "B", "48 / 48" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.direction);
        // Each case gets a fresh, empty folder, filled before the rig is made.
        PresetFolder folder;
        if (c.userPresets)
        {
            folder.add("B", "{\"layout\": 9, \"tiles\": [1, 2, 3, 4], \"palette\": 5}");
            folder.add("a");
        }
        EditorRig rig;
        auto& e = *rig.editor;
        // This only sets where stepping starts; nothing is applied.
        e.presets.setPresetName(c.from);
        e.presets.stepPreset(c.direction);
        EXPECT_EQ(e.presets.presetName(), c.expect);
        EXPECT_EQ(e.bar.flashText(), c.flash);
    }
}

TEST(Presets, SteppingSkipsUserPresetsThatDoNotLoad)
{
    struct Case
    {
        const char* from;
        int direction;
        const char* expect;
        const char* flash;
    };
    // Sorted: "a" too large, "B" sound, "c" a FIFO; 46 factory presets before them.
    const Case cases[] = {
        { "mastering", +1, "B", "48 / 49, preset a not loaded: too large (at most 65536 bytes)" },
        { "B", +1, "control room", "1 / 49, preset c not loaded: not a regular file" },
        { "control room", -1, "B", "48 / 49, preset c not loaded: not a regular file" },
        { "B", -1, "mastering", "46 / 49, preset a not loaded: too large (at most 65536 bytes)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.direction);
        PresetFolder folder;
        // A body of 70002 bytes is over the 65536-byte limit, even though it is valid JSON.
        folder.add("a", "{" + juce::String::repeatedString(" ", 70000) + "}");
        folder.add("B", "{\"layout\": 9, \"tiles\": [1, 2, 3, 4], \"palette\": 5}");
        // c.json is a FIFO, so the loader has to reject it by file type; opening a FIFO for
        // reading waits for a writer.
        ASSERT_EQ(::mkfifo(folder.dir().getChildFile("c.json").getFullPathName().toRawUTF8(), 0600),
                  0);
        EditorRig rig;
        auto& e = *rig.editor;
        e.presets.setPresetName(c.from);
        e.presets.stepPreset(c.direction);
        EXPECT_EQ(e.presets.presetName(), c.expect);
        EXPECT_EQ(e.bar.flashText(), c.flash);
    }
}

TEST(Presets, LargerLayoutsFillFromTheTableAndSmallerOnesCut)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // The tiles start as a single tile.
    e.presets.setTiles({ 22 });
    // Layout 14 has nine tiles: the existing 22 stays first and the other eight come from the
    // table.
    e.presets.applyLayout(14);
    EXPECT_EQ(e.presets.tiles(), (std::vector<int> { 22, 3, 6, 9, 30, 12, 10, 35, 28 }));
    EXPECT_EQ(e.presets.presetName(), "custom");
    // Layout 0 has one tile, so the list is cut down to its first entry.
    e.presets.applyLayout(0);
    EXPECT_EQ(e.presets.tiles(), std::vector<int> { 22 });
    // A negative layout clamps to 0.
    e.presets.applyLayout(-5);
    EXPECT_EQ(e.canvas.layoutIndex.load(), 0);
    // 20 clamps to the last palette, which is 13.
    e.presets.setPalette(20);
    EXPECT_EQ(e.canvas.paletteIndex.load(), 13);
    EXPECT_EQ(static_cast<int>(e.processor.state["palette"]), 13);
    EXPECT_EQ(e.presets.presetName(), "custom") << "a palette keeps the preset name";
}

TEST(Presets, AutoStepsThroughItsPeriodsAndLeavesOddOnesForOff)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Starting from off, the cycle runs 4, 8, 16, 2 and back to off.
    for (const char* label : { "AUTO 4", "AUTO 8", "AUTO 16", "AUTO 2", "AUTO" })
    {
        e.presets.cycleAuto();
        EXPECT_EQ(e.bar.autoButton.label, label);
        EXPECT_EQ(e.bar.autoButton.accent, juce::String(label) != "AUTO");
        // The processor state follows autoBars at every step.
        EXPECT_EQ(static_cast<int>(e.processor.state["auto"]), e.canvas.autoBars.load());
    }
    EXPECT_EQ(e.bar.flashText(), "auto cycle off");

    e.canvas.autoBars = 3; // from a hand-edited state
    e.presets.cycleAuto();
    // A period that is not in the cycle moves to off rather than to the next period.
    EXPECT_EQ(e.canvas.autoBars.load(), 0);
}

TEST(PresetMenu, ItemIdsNeverCollideWhateverTheNumberOfUserPresets)
{
    using Item = lirn::PresetMenuItem;
    for (const int users : { 0, 1, 101, 800, 2000 })
    {
        SCOPED_TRACE(users);
        std::set<int> ids;
        // Each item's id must be new, and the id must decode back to the same kind and index for
        // this user count.
        const auto check = [&](Item item)
        {
            const int id = lirn::presetMenuId(item);
            EXPECT_TRUE(ids.insert(id).second) << "id " << id << " used twice";
            const auto back = lirn::presetMenuItem(id, users);
            EXPECT_EQ(back.kind, item.kind);
            EXPECT_EQ(back.index, item.index);
        };
        for (int i = 0; i < lirn::kNumPresets; ++i)
            check({ Item::Kind::factory, i });
        check({ Item::Kind::save, 0 });
        for (int i = 0; i < users; ++i)
        {
            check({ Item::Kind::load, i });
            check({ Item::Kind::remove, i });
        }
        // Dismissed menus and items of a longer, older listing do nothing.
        for (const int stray : { 0, -1, 47, 899, lirn::presetMenuId({ Item::Kind::load, users }) })
            EXPECT_EQ(lirn::presetMenuItem(stray, users).kind, Item::Kind::none) << stray;
    }
}
