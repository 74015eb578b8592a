/*
 * Drives the editor through an EditorRig to check its shell: the window size it opens at and
 * writes back, the keys that hide and show the top bar, the developer environment overrides for
 * tiles, layout and palette, the flash message and its expiry, the film button, dropped files, and
 * how look-and-feel and preferences are held per window. Each test builds a fresh rig, optionally
 * seeding the processor state in a callback before the editor exists, then reads editor fields or
 * calls timerCallback to run one tick. Several results only appear after a tick, so the order of
 * setup, tick and check matters.
 */
#include "DevOverrides.h"
#include "EditorRig.h"

#include <gtest/gtest.h>

#include <limits>

using namespace lirn::test;

namespace
{
// Wrapper types handed to EditorRig; the standalone one enables file opening and audio drops,
// which the plug-in wrapper refuses.
constexpr auto kStandalone = juce::AudioProcessor::wrapperType_Standalone;
constexpr auto kPlugin = juce::AudioProcessor::wrapperType_VST3;

// Builds a key press whose text character equals its key code, as a typed letter arrives; an
// upper-case letter with shift models a shifted key.
juce::KeyPress letter(char c, juce::ModifierKeys mods = {})
{
    return juce::KeyPress(c, mods, static_cast<juce::juce_wchar>(c));
}
} // namespace

// The expectations give the rule case by case: 1000x600 and 520x320 are kept, and 400x900 and
// 900x300 fall back to 1100x680 on both sides. 9000x700 keeps 700 but caps the width at the
// display maximum. A width of -1e20 resets both sides, while a NaN or string width, or an infinite
// height, replaces only that side with its default.
TEST(EditorShell, OpensAtTheStoredSizeOrTheDefault)
{
    struct Case
    {
        // A void var means the size was never stored, and the seeding lambda then writes neither w
        // nor h.
        juce::var storedW, storedH; // void: not stored
        int expectW, expectH;
    };
    // The capped cases expect exactly the display maximum, so the displays must be at least as
    // large as the 1100x680 default or the default and the cap would collide.
    const auto max = WindowControl::displaysMaxSize();
    ASSERT_GE(max.width, 1100);
    ASSERT_GE(max.height, 680);
    // NaN and infinity are stored as doubles to check that non-finite sizes never reach the
    // window.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        { {}, {}, 1100, 680 },
        { 400, 900, 1100, 680 },
        { 900, 300, 1100, 680 },
        { 1000, 600, 1000, 600 },
        { 520, 320, 520, 320 },
        { 9000, 700, max.width, 700 },
        // Damaged states: huge and non-finite numbers, and what is not a number at all.
        { 1e20, 700, max.width, 700 },
        { juce::int64(1) << 40, 1e300, max.width, max.height },
        { -1e20, 700, 1100, 680 },
        { nan, 700, 1100, 700 },
        { 1000, inf, 1000, 680 },
        { "1000", 700, 1100, 700 },
    };
    for (const auto& c : cases)
    {
        // Tags each failure with the stored pair as text, so a failing case can be told apart even
        // when it holds NaN or a string.
        SCOPED_TRACE(testing::Message() << c.storedW.toString() << "x" << c.storedH.toString());
        // The callback runs on the processor before the editor is built, so the editor reads these
        // properties as it opens.
        EditorRig rig(kPlugin,
                      [&c](LirnProcessor& p)
                      {
                          if (! c.storedW.isVoid())
                          {
                              p.state.setProperty("w", c.storedW, nullptr);
                              p.state.setProperty("h", c.storedH, nullptr);
                          }
                      });
        EXPECT_EQ(rig.editor->getWidth(), c.expectW);
        EXPECT_EQ(rig.editor->getHeight(), c.expectH);
        // The opened size is remembered in the state, so it travels with the plug-in.
        EXPECT_EQ(static_cast<int>(rig.processor->state.getProperty("w")), c.expectW);
        EXPECT_EQ(static_cast<int>(rig.processor->state.getProperty("h")), c.expectH);
    }
}

// Hiding the chrome must reach three places together: the bar, the canvas's atomic chromeHidden
// flag, and its topInset, which reads 34 while the bar shows and 0 while it is hidden.
TEST(EditorShell, HTogglesTheChromeAndEscapeOnlyShowsIt)
{
    EditorRig rig;
    auto& e = *rig.editor;
    ASSERT_FALSE(e.bar.hidden());
    EXPECT_EQ(e.canvas.topInset.load(), 34);

    // keyPressed returns true when the key is consumed; lower-case h hides the bar.
    EXPECT_TRUE(e.keyPressed(letter('h')));
    EXPECT_TRUE(e.bar.hidden());
    EXPECT_TRUE(e.canvas.chromeHidden.load());
    EXPECT_EQ(e.canvas.topInset.load(), 0);
    EXPECT_FALSE(e.bar.settingsButton.isVisible());
    EXPECT_FALSE(e.bar.presetButton.isVisible());

    // Shift with upper-case H is taken as the same toggle and brings the bar back.
    EXPECT_TRUE(e.keyPressed(letter('H', juce::ModifierKeys::shiftModifier)));
    EXPECT_FALSE(e.bar.hidden());
    EXPECT_FALSE(e.canvas.chromeHidden.load());
    EXPECT_EQ(e.canvas.topInset.load(), 34);
    EXPECT_TRUE(e.bar.settingsButton.isVisible());
    EXPECT_TRUE(e.bar.presetButton.isVisible());

    // Escape with the bar shown changes nothing but is still used.
    EXPECT_TRUE(e.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(e.bar.hidden());

    // Calls the hide button's click handler directly, hiding the bar without simulating the mouse.
    e.bar.hideButton.onClick();
    EXPECT_TRUE(e.bar.hidden());
    // Built with a zero text character, so only the shift modifier tells it apart from the bare
    // Escape press below.
    EXPECT_FALSE(e.keyPressed(
        juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(e.bar.hidden()) << "escape with a modifier is not the shortcut";
    EXPECT_TRUE(e.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(e.bar.hidden());
    EXPECT_EQ(e.canvas.topInset.load(), 34);

    // Unbound letters return false, so JUCE passes them on to other key listeners.
    EXPECT_FALSE(e.keyPressed(letter('x')));
    EXPECT_FALSE(e.keyPressed(letter('o'))) << "O opens files only in the stand-alone application";
}

// The overrides are read as the editor opens. Each case sets or clears the three variables, builds
// a rig, and checks the layout, tile list and palette the editor settles on, the queued tiles, and
// the preset name.
TEST(EditorShell, DeveloperTileOverrides)
{
    struct Case
    {
        // A null pointer leaves that variable unset.
        const char *tiles, *layout, *palette;
        // With no layout given, the layout follows the tile count: 2 ids give 1, 3 give 7, 4 give
        // 9, 5 give 12, and 7 or 10 give 14, with ten ids cut to nine. A layout of 99 clamps to 19
        // and fills the list out to four ids, and -4 clamps to 0 and cuts it to one. Unparsable
        // text such as abc or x reads as 0. Palette 20 clamps to 13 and -2 to 0.
        int expectLayout;
        std::vector<int> expectTiles;
        int expectPalette;
    };
    // Without LIRN_PALETTE the palette stays that of the state read first: control room's, 2.
    const Case cases[] = {
        { "3,104", nullptr, nullptr, 1, { 3, 104 }, 2 },
        { "3,104", "99", nullptr, 19, { 3, 104, 6, 9 }, 2 },
        { "3,104", "-4", nullptr, 0, { 3 }, 2 },
        { "22", nullptr, "5", 0, { 22 }, 5 },
        { "1,2,3", nullptr, "20", 7, { 1, 2, 3 }, 13 },
        { "1,2,3,4", nullptr, "-2", 9, { 1, 2, 3, 4 }, 0 },
        { "1,2,3,4,5", nullptr, "abc", 12, { 1, 2, 3, 4, 5, 12 }, 0 },
        { "1,2,3,4,5,6", "abc", nullptr, 0, { 1 }, 2 },
        { "1,2,3,4,5,6,7", nullptr, nullptr, 14, { 1, 2, 3, 4, 5, 6, 7, 35, 28 }, 2 },
        { "9,8,7,6,5,4,3,2,1,0", nullptr, nullptr, 14, { 9, 8, 7, 6, 5, 4, 3, 2, 1 }, 2 },
        { "x,101", nullptr, nullptr, 1, { 0, 101 }, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tiles << " layout " << (c.layout ? c.layout : "-")
                                        << " palette " << (c.palette ? c.palette : "-"));
        // These objects live for one loop iteration only, so each rig sees just its own case's
        // settings.
        ScopedEnv tiles("LIRN_TILES", c.tiles), layout("LIRN_LAYOUT", c.layout),
            palette("LIRN_PALETTE", c.palette);
        EditorRig rig;
        auto& e = *rig.editor;
        EXPECT_EQ(e.canvas.layoutIndex.load(), c.expectLayout);
        EXPECT_EQ(e.presets.tiles(), c.expectTiles);
        EXPECT_EQ(e.canvas.paletteIndex.load(), c.expectPalette);
        // Any tile override names the preset debug.
        EXPECT_EQ(e.presets.presetName(), "debug");
        {
            // pendingTiles and tilesDirty are shared with the canvas under its lock, so they are
            // read while holding it. The dirty flag shows the list is still queued.
            const juce::ScopedLock sl(e.canvas.lock);
            EXPECT_EQ(e.canvas.pendingTiles, c.expectTiles);
            EXPECT_TRUE(e.canvas.tilesDirty);
        }
        // The bar's preset label only changes on a tick, hence the timer call before checking the
        // upper-cased name.
        e.timerCallback();
        EXPECT_EQ(e.bar.presetButton.label, "DEBUG");
    }
}

// With LIRN_TILES unset, the layout and palette variables are ignored: the editor opens on control
// room with layout 17 and palette 2, not 3 and 4.
TEST(EditorShell, LayoutAndPaletteOverridesNeedTheTileList)
{
    ScopedEnv tiles("LIRN_TILES", nullptr), layout("LIRN_LAYOUT", "3"),
        palette("LIRN_PALETTE", "4");
    EditorRig rig;
    const std::vector<int> controlRoom { 6, 4, 100, 102, 104 };
    EXPECT_EQ(rig.editor->presets.presetName(), "control room");
    EXPECT_EQ(rig.editor->presets.tiles(), controlRoom);
    EXPECT_EQ(rig.editor->canvas.layoutIndex.load(), 17);
    EXPECT_EQ(rig.editor->canvas.paletteIndex.load(), 2);
    const juce::ScopedLock sl(rig.editor->canvas.lock);
    EXPECT_EQ(rig.editor->canvas.pendingTiles, controlRoom);
}

TEST(EditorShell, FlashExpiresOnlyAfterItsTime)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Reading the clock before flash() and again after bounds its end time without knowing the
    // exact moment it read the clock.
    const double before = nowSeconds();
    e.bar.flash("saved preset", 3.0);
    EXPECT_EQ(e.bar.flashText(), "saved preset");
    EXPECT_GE(e.bar.flashEnds(), before + 3.0);
    EXPECT_LE(e.bar.flashEnds(), nowSeconds() + 3.0);

    // expireFlash clears only when the time given is strictly past the end. At the end itself it
    // returns false and keeps the text; a millisecond later it returns true and clears it.
    EXPECT_FALSE(e.bar.expireFlash(e.bar.flashEnds()));
    EXPECT_EQ(e.bar.flashText(), "saved preset");
    EXPECT_TRUE(e.bar.expireFlash(e.bar.flashEnds() + 0.001));
    EXPECT_TRUE(e.bar.flashText().isEmpty());

    // The tick clears a flash whose time has passed.
    e.bar.flash("gone", -1.0);
    e.timerCallback();
    EXPECT_TRUE(e.bar.flashText().isEmpty());
    // A 60 s flash survives the tick, showing the tick compares against the current time rather
    // than clearing every flash.
    e.bar.flash("still here", 60.0);
    e.timerCallback();
    EXPECT_EQ(e.bar.flashText(), "still here");
}

// The tick polls the recorder's recording flag, so setting the flag by hand makes the editor show
// filming with a lit STOP button.
TEST(EditorShell, RecordingLightsTheFilmButton)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.processor->recorder.recording = true;
    e.timerCallback();
    EXPECT_TRUE(e.films.filming());
    EXPECT_EQ(e.bar.filmButton.label, "STOP");
    EXPECT_TRUE(e.bar.filmButton.lit);
    // Clears the hand-set flag, since no recording was really started.
    rig.processor->recorder.recording = false;
}

// A set of files is accepted when any one path ends in an audio extension, judged by its last
// suffix only, so take.wav.txt and a bare name wav are refused. It is accepted only in the
// standalone wrapper. The drop-target highlight still follows enter and exit in every case, the
// plug-in included.
TEST(EditorShell, AcceptsDroppedAudioFilesOnlyInTheStandaloneApplication)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType wrapper;
        juce::StringArray files;
        bool accepted;
    };
    const Case cases[] = {
        { kStandalone, { "/m/notes.txt", "/m/Song.WAV", "/m/cover.png" }, true },
        { kStandalone, { "/m/notes.txt" }, false },
        { kStandalone, { "/m/wav", "/m/take.wav.txt" }, false },
        { kStandalone, { "/m/clip.mp4" }, true },
        { kPlugin, { "/m/song.wav" }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.files.joinIntoString(" ") + (c.wrapper == kPlugin ? " in a host" : ""));
        EditorRig rig(c.wrapper);
        auto& e = *rig.editor;
        EXPECT_EQ(e.isInterestedInFileDrag(c.files), c.accepted);
        e.fileDragEnter(c.files, 10, 10);
        EXPECT_TRUE(e.overlay.dropTarget);
        e.fileDragExit(c.files);
        EXPECT_FALSE(e.overlay.dropTarget);
    }
}

// Extensions match in any letter case (AIF, Mp4) and must be the final suffix after a dot. The
// bare letters, a suffix followed by zip, a prefix like mp, and the empty string are all refused.
TEST(EditorShell, AudioFileExtensions)
{
    for (const char* path : { "a.wav", "b.AIF", "c.aiff", "d.flac", "e.mp3", "f.m4a", "g.aac",
                              "h.ogg", "i.caf", "j.wma", "k.Mp4" })
        EXPECT_TRUE(Transport::isAudioFile(path)) << path;
    for (const char* path : { "a.txt", "wav", "b.wav.zip", "c.mp", "" })
        EXPECT_FALSE(Transport::isAudioFile(path)) << path;
}

// Each window keeps its style to itself, so closing one leaves the others' and the host's alone;
// the preferences file is shared, and lives as long as some window holds it.
TEST(EditorShell, StyleAndPreferencesBelongToTheOpenWindows)
{
    // Keeps the address of the global default look-and-feel, so the test can show that no window
    // replaced it.
    auto& fallback = juce::LookAndFeel::getDefaultLookAndFeel();
    // The first rig is held on the heap so it outlives the second, which is destroyed at the end
    // of the inner block.
    auto first = std::make_unique<EditorRig>(kPlugin);
    {
        EditorRig second(kPlugin);
        EXPECT_EQ(&first->editor->getLookAndFeel(), &first->editor->lookAndFeel);
        EXPECT_EQ(&second.editor->getLookAndFeel(), &second.editor->lookAndFeel);
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &fallback);
        // prefs is a reference-counted pointer: two open windows share one object and its file,
        // and the count reads 2.
        EXPECT_EQ(&first->editor->prefs->file, &second.editor->prefs->file) << "one shared file";
        EXPECT_EQ(first->editor->prefs.getReferenceCount(), 2);
    }
    EXPECT_EQ(&first->editor->getLookAndFeel(), &first->editor->lookAndFeel);
    // The overlay child also draws with the window's own look-and-feel, which must still be alive
    // after the other window has gone.
    EXPECT_EQ(&first->editor->overlay.getLookAndFeel(), &first->editor->lookAndFeel);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &fallback);
    EXPECT_EQ(first->editor->prefs.getReferenceCount(), 1) << "freed with the last window";
}
