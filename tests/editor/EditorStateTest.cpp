// The editor's choices in the processor's state tree: written, read back, clamped, and a
// corrupt blob restored under an open editor.
#include "CanvasSettings.h"
#include "EditorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace lirn::test;

namespace
{
// A processor whose state tree holds these properties before its editor opens.
EditorRig rigWithState(std::function<void(juce::ValueTree&)> fill)
{
    // The fill runs on the processor before the editor is constructed, so the editor's first read
    // of the state sees these values. fill is captured by value, so it outlives the caller's
    // argument.
    return EditorRig(juce::AudioProcessor::wrapperType_VST3,
                     [fill](LirnProcessor& p) { fill(p.state); });
}

// 1.05, 2, 0.2: a float as a short text.
juce::String shortNumber(float v)
{
    // Formats with three decimals, then trims trailing zeros and a dangling point: 0.2 becomes
    // 0.200 and then 0.2, and 2 becomes 2.000, then 2., then 2.
    return juce::String(v, 3).trimCharactersAtEnd("0").trimCharactersAtEnd(".");
}

// What the editor made of one stored key, as text.
juce::String readBack(LirnEditor& e, const juce::String& key)
{
    // Keys with their own atomic or accessor are mapped one by one, and the rest are looked up in
    // kCanvasSettings. An unknown key yields ?, so a wrong key in a table fails the comparison
    // visibly.
    if (key == "layout")
        return juce::String(e.canvas.layoutIndex.load());
    if (key == "palette")
        return juce::String(e.canvas.paletteIndex.load());
    if (key == "target")
        return juce::String(e.canvas.targetIndex.load());
    if (key == "auto")
        return juce::String(e.canvas.autoBars.load());
    if (key == "preset")
        return e.presets.presetName();
    if (key == "filmTemplate")
        return juce::String(e.processor.copyFilmLook().templateIndex);
    if (key == "filmArtAlpha")
        return shortNumber(e.processor.copyFilmLook().artAlpha);
    if (key == "tiles")
    {
        juce::StringArray ids;
        for (const int id : e.presets.tiles())
            ids.add(juce::String(id));
        return ids.joinIntoString(",");
    }
    // Each entry pairs a state key with a pointer to an atomic float member of the canvas, read
    // through the .* operator.
    for (const auto& setting : lirn::kCanvasSettings)
        if (key == setting.key)
            return shortNumber((e.canvas.*setting.field).load());
    return "?";
}
} // namespace

// glow is seeded with 0.1 but no layout, so the editor treats the state as new: it applies control
// room and writes every key, replacing glow with its default.
TEST(EditorState, ANewInstanceOpensOnControlRoomAndWritesEveryKey)
{
    EditorRig rig(juce::AudioProcessor::wrapperType_VST3,
                  [](LirnProcessor& p) { p.state.setProperty("glow", 0.1, nullptr); });
    auto& e = *rig.editor;
    EXPECT_EQ(e.presets.presetName(), "control room");
    EXPECT_EQ(e.presets.tiles(), (std::vector<int> { 6, 4, 100, 102, 104 }));
    const auto& s = rig.processor->state;
    EXPECT_EQ(static_cast<int>(s["layout"]), 17);
    // The stored default is a float widened to double, so it is compared with 1.05f cast to double
    // rather than with 1.05.
    EXPECT_EQ(static_cast<double>(s["glow"]), static_cast<double>(1.05f))
        << "without a layout the other keys are overwritten";
    // Every key the editor owns, the film look's included, must be present right after opening.
    for (const char* key : { "layout", "palette", "glow", "speed", "sens", "lineW", "stars",
                             "target", "auto", "preset", "tiles", "filmTemplate", "filmTitle",
                             "filmArtist", "filmArt", "filmMark", "filmArtAlpha" })
        EXPECT_TRUE(s.hasProperty(key)) << key;
}

// Choices made on one editor are written to the state and serialised by the processor. The blob is
// then restored into a second processor before its editor opens, and that editor must show the
// same choices.
TEST(EditorState, EveryChoiceSurvivesAnotherEditorOnTheSameState)
{
    EditorRig first;
    auto& a = *first.editor;
    a.presets.applyLayout(14);
    // Nine ids, some out of range like -1 and 250; whatever the editor keeps of them, the second
    // editor must read back the identical list.
    a.presets.setTiles({ 3, 104, -1, 250, 7, 9, 1, 2, 113 });
    a.presets.setPalette(11);
    a.canvas.glow = 1.5f;
    a.canvas.speed = 0.4f;
    a.canvas.sensitivity = 1.7f;
    a.canvas.lineWeight = 2.25f;
    a.canvas.stars = 0.1f;
    a.canvas.targetIndex = 7;
    // One step of cycleAuto gives 4 bars, as the second editor's checks confirm.
    a.presets.cycleAuto();
    a.presets.setPresetName("night drive");
    // Flushes the editor's choices into the state tree before the processor serialises it.
    a.presets.writeState();
    const auto blob = [&first]
    {
        juce::MemoryBlock block;
        first.processor->getStateInformation(block);
        return block;
    }();

    EditorRig second(juce::AudioProcessor::wrapperType_VST3, [&blob](LirnProcessor& p)
                     { p.setStateInformation(blob.getData(), static_cast<int>(blob.getSize())); });
    auto& b = *second.editor;
    EXPECT_EQ(b.canvas.layoutIndex.load(), 14);
    EXPECT_EQ(b.presets.tiles(), a.presets.tiles());
    EXPECT_EQ(b.canvas.paletteIndex.load(), 11);
    for (const auto& setting : lirn::kCanvasSettings)
        EXPECT_EQ((b.canvas.*setting.field).load(), (a.canvas.*setting.field).load())
            << setting.key;
    EXPECT_EQ(b.canvas.targetIndex.load(), 7);
    EXPECT_EQ(b.canvas.autoBars.load(), 4);
    EXPECT_EQ(b.bar.autoButton.label, "AUTO 4");
    EXPECT_EQ(b.presets.presetName(), "night drive");
    EXPECT_EQ(b.bar.presetButton.label, "CONTROL ROOM") << "the label follows on the next tick";
    b.timerCallback();
    EXPECT_EQ(b.bar.presetButton.label, "NIGHT DRIVE");
}

TEST(EditorState, StoredValuesAreClampedAndNonNumbersTakeDefaults)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* key;
        juce::var stored;
        const char* read; // the canvas or editor value, as text
    };
    // Numbers are clamped into range: layout 25 gives 19, glow 1e300 gives 2, auto 1000 gives 16,
    // and speed -1 gives 0.2. Non-finite values and non-numbers take the default instead: glow inf
    // or bright gives 1.05, and speed -inf gives 1. Text is not parsed, so palette "7" gives 0.
    // Tiles are padded with 1 or cut to nine, an id of a reads as 0, and -5 is kept. The stored
    // names master bus and console read back as bus check and desk.
    const Case cases[] = {
        { "layout", 25, "layout 19" },
        { "layout", -3, "layout 0" },
        { "layout", 1e300, "layout 19" },
        { "palette", -2, "palette 0" },
        { "palette", "7", "palette 0" },
        { "glow", 1e300, "glow 2" },
        { "glow", inf, "glow 1.05" },
        { "glow", nan, "glow 1.05" },
        { "glow", "bright", "glow 1.05" },
        { "speed", -1.0, "speed 0.2" },
        { "speed", -inf, "speed 1" },
        { "sens", 9.0, "sens 1.8" },
        { "lineW", 0.0, "lineW 0.5" },
        { "stars", 4, "stars 1" },
        { "target", 99, "target 8" },
        { "target", -1, "target 0" },
        { "auto", 3, "auto 3" },
        { "auto", 1000, "auto 16" },
        { "auto", -4, "auto 0" },
        { "preset", "master bus", "preset bus check" },
        { "preset", "console", "preset desk" },
        { "tiles", "3,104", "tiles 3,104,1,1,1,1,1,1,1" },
        { "tiles", "a,7,-5,1,1,1,1,1,1,1,1,1", "tiles 0,7,-5,1,1,1,1,1,1" },
        { "filmTemplate", 9, "filmTemplate 3" },
        { "filmArtAlpha", inf, "filmArtAlpha 1" },
        { "filmArtAlpha", -2.0, "filmArtAlpha 0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.key << " = " << c.stored.toString());
        auto rig = rigWithState(
            [&c](juce::ValueTree& s)
            {
                // A layout is stored for every other key so the state is not treated as new and
                // overwritten, as happens to glow in the first test.
                if (juce::String(c.key) != "layout")
                    s.setProperty("layout", 14, nullptr);
                s.setProperty(c.key, c.stored, nullptr);
            });
        // The key prefixes both sides, so a failure message names the key.
        EXPECT_EQ(juce::String(c.key) + " " + readBack(*rig.editor, c.key), c.read);
    }
}

// Restored states reach an open editor through the processor's change message. Random damage
// to a real blob must leave every value the canvas reads inside its range.
TEST(EditorState, FuzzedBlobsUnderAnOpenEditorKeepEveryValueInRange)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Applies a preset first, so the blob being damaged carries a full set of values.
    e.presets.applyPreset(6);
    juce::MemoryBlock good;
    rig.processor->getStateInformation(good);

    // A fixed seed damages the same bytes on every run, so a failing round can be replayed.
    std::mt19937 random(20261213u);
    for (int round = 0; round < 3000; ++round)
    {
        juce::MemoryBlock blob(good);
        auto* bytes = static_cast<uint8_t*>(blob.getData());
        // Each round overwrites one to eight random bytes; every fifth round also cuts the blob to
        // a random shorter length, which can be zero.
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < edits; ++i)
            bytes[random() % blob.getSize()] = static_cast<uint8_t>(random());
        if (round % 5 == 0)
            blob.setSize(random() % blob.getSize());
        rig.processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        // Delivers the processor's pending change message now, so the checks below see the editor
        // after it has reapplied the state.
        rig.processor->dispatchPendingMessages();

        // ASSERT stops the loop at the first bad round, rather than reporting the same fault
        // across 3000 rounds.
        ASSERT_GE(e.canvas.layoutIndex.load(), 0);
        ASSERT_LT(e.canvas.layoutIndex.load(), lirn::kNumLayouts);
        ASSERT_GE(e.canvas.paletteIndex.load(), 0);
        ASSERT_LT(e.canvas.paletteIndex.load(), lirn::kNumPalettes);
        // The tile list must match the current layout's slot count even when the blob's tile text
        // and layout disagree.
        ASSERT_EQ(static_cast<int>(e.presets.tiles().size()),
                  lirn::kLayouts[e.canvas.layoutIndex].count);
        for (const auto& setting : lirn::kCanvasSettings)
        {
            const float v = (e.canvas.*setting.field).load();
            ASSERT_TRUE(v >= setting.minimum && v <= setting.maximum) << setting.key << " " << v;
        }
        ASSERT_GE(e.canvas.autoBars.load(), 0);
        ASSERT_LE(e.canvas.autoBars.load(), lirn::kMaxAutoBars);
        ASSERT_GE(e.canvas.targetIndex.load(), 0);
        ASSERT_LT(e.canvas.targetIndex.load(), 9);
    }
}
