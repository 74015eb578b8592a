// The layer over the canvas: which tile is under the mouse, what a press on it does, and the
// tile menu's choices.
#include "EditorRig.h"
#include "Signals.h"
#include "TestWav.h"

#include <gtest/gtest.h>

using namespace lirn::test;

namespace
{
constexpr auto kStandalone = juce::AudioProcessor::wrapperType_Standalone;

juce::MouseEvent press(juce::Component& on, juce::Point<float> at, juce::ModifierKeys mods = {},
                       int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f,
                            0.0f, 0.0f, 0.0f, &on, &on, now, at, now, clicks, false);
}

std::vector<lirn::Canvas::Action> takeClicks(lirn::Canvas& canvas)
{
    const juce::ScopedLock sl(canvas.lock);
    auto taken = canvas.pendingActions;
    canvas.pendingActions.clear();
    return taken;
}

class TileOverlayTest : public ::testing::Test
{
protected:
    TileOverlayTest() : rig(kStandalone) { rig.editor->setSize(800, 634); }
    ~TileOverlayTest() override { juce::PopupMenu::dismissAllActiveMenus(); }

    void setLayout(int index)
    {
        rig.editor->presets.applyLayout(index);
        rig.editor->resized();
    }

    // First member, so it is removed last, with what the editor and the toolkit left in it.
    struct Scratch
    {
        juce::File folder = juce::File::createTempFile("lirn-overlay");
        ~Scratch() { folder.deleteRecursively(); }
    } scratch;
    const juce::File& folder = scratch.folder;
    ScopedEnv home { "HOME", folder.getFullPathName().toRawUTF8() };
    EditorRig rig;
};
} // namespace

TEST_F(TileOverlayTest, FindsTheTileUnderAPoint)
{
    auto& e = *rig.editor;
    struct Case
    {
        int layout;
        bool fileLoaded, chromeHidden;
        float x, y;
        int tile;
    };
    const Case cases[] = {
        // Two columns under the bar.
        { 1, false, false, 400.0f, 34.0f, 1 },
        { 1, false, false, 399.0f, 633.0f, 0 },
        { 1, false, false, 10.0f, 20.0f, -1 },
        { 1, false, false, 400.0f, 634.0f, -1 },
        // A file's timeline pushes the tiles down to 64.
        { 1, true, false, 10.0f, 40.0f, -1 },
        { 1, true, false, 10.0f, 64.0f, 0 },
        // Hidden chrome: the tiles take the whole window.
        { 1, true, true, 10.0f, 0.0f, 0 },
        // Three by three: the middle and the last tile.
        { 14, false, false, 400.0f, 334.0f, 4 },
        { 14, false, false, 799.0f, 633.0f, 8 },
        // A single tile.
        { 0, false, false, 0.0f, 34.0f, 0 },
    };
    const auto f = folder.getChildFile("tone.wav");
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(writeFloatWav(f, sineSegments(48000.0, 440.0, { { -12.0, 1.0 } }), 48000.0));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << lirn::kLayouts[c.layout].name << " (" << c.x << ", " << c.y << ")"
                     << (c.fileLoaded ? " file" : "") << (c.chromeHidden ? " hidden" : ""));
        setLayout(c.layout);
        if (c.fileLoaded)
            e.transport.loadFile(f);
        else
            e.transport.ejectFile();
        e.showChrome(! c.chromeHidden);
        juce::Rectangle<float> area;
        EXPECT_EQ(e.overlay.tileAt({ c.x, c.y }, &area), c.tile);
        if (c.tile >= 0)
        {
            EXPECT_TRUE(area.contains(c.x, c.y));
        }
    }
}

TEST_F(TileOverlayTest, TileMenuChoicesChangeTheTile)
{
    auto& e = *rig.editor;
    setLayout(1);
    ASSERT_EQ(e.presets.tiles().size(), 2u);
    struct Case
    {
        int tile, result;
        int expectTile0, expectTile1;
    };
    const int before0 = e.presets.tiles()[0];
    for (const auto& c :
         { Case { 1, 1013, before0, 113 }, Case { 0, 1, 0, 113 }, Case { 0, 42, 41, 113 },
           Case { 1, 1000, 41, 100 }, Case { 1, 0, 41, 100 }, Case { 2, 5, 41, 100 } })
    {
        SCOPED_TRACE(testing::Message() << "tile " << c.tile << " result " << c.result);
        e.presets.setPresetName("control room");
        e.presets.applyTileMenuResult(c.tile, c.result);
        EXPECT_EQ(e.presets.tiles(), (std::vector<int> { c.expectTile0, c.expectTile1 }));
        const bool changed = c.result != 0 && c.tile < 2;
        EXPECT_EQ(e.presets.presetName(), changed ? "custom" : "control room");
        const juce::ScopedLock sl(e.canvas.lock);
        EXPECT_EQ(e.canvas.pendingTiles, e.presets.tiles());
    }
    EXPECT_EQ(e.presets.contentName(0), "seabed");
    EXPECT_EQ(e.presets.contentName(113), "numbers");
    EXPECT_EQ(e.presets.contentName(-1), "empty");
    EXPECT_EQ(e.presets.contentName(77), "empty");
}

// A press on a content's clickable region goes to the canvas; a right press, or one away from
// the regions, opens the tile menu instead.
TEST_F(TileOverlayTest, PressesGoToRegionsOrTheMenu)
{
    auto& e = *rig.editor;
    setLayout(1);
    e.canvas.renderScale = 2.0;
    {
        const juce::ScopedLock sl(e.canvas.lock);
        // In GL pixels: (100, 100)-(200, 140) in the component's (50, 50)-(100, 70).
        e.canvas.publishedHits = { { 100.0f, 100.0f, 100.0f, 40.0f, 7, 0 },
                                   { 900.0f, 100.0f, 100.0f, 40.0f, 3, 1 } };
    }
    struct Case
    {
        float x, y;
        juce::ModifierKeys mods;
        std::vector<std::pair<int, int>> clicks; // (tile, action)
        int waitingMenu;                         // the tile whose menu waits out a double-click
        bool menuNow;
        bool chromeHidden = false;
    };
    // Menus close asynchronously, so the cases without one come first.
    const Case cases[] = {
        { 60.0f, 20.0f, {}, {}, -1, false }, // on the bar
        { 60.0f, 60.0f, {}, { { 0, 7 } }, -1, false },
        { 100.0f, 70.0f, {}, { { 0, 7 } }, -1, false }, // edges count
        { 460.0f, 60.0f, {}, { { 1, 3 } }, -1, false },
        { 60.0f, 200.0f, {}, {}, 0, false },
        // Full-picture mode: the same regions and menus.
        { 60.0f, 60.0f, {}, { { 0, 7 } }, -1, false, true },
        { 60.0f, 200.0f, {}, {}, 0, false, true },
        { 60.0f, 60.0f, juce::ModifierKeys::rightButtonModifier, {}, -1, true },
        { 460.0f, 60.0f, juce::ModifierKeys::ctrlModifier, {}, -1, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "(" << c.x << ", " << c.y << ")" << (c.chromeHidden ? " hidden" : ""));
        e.showChrome(! c.chromeHidden);
        e.overlay.mouseDown(press(e.overlay, { c.x, c.y }, c.mods));
        std::vector<std::pair<int, int>> clicks;
        for (const auto& a : takeClicks(e.canvas))
            clicks.emplace_back(a.tile, a.action);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(e.overlay.pendingMenuTile, c.waitingMenu);
        EXPECT_EQ(juce::PopupMenu::dismissAllActiveMenus(), c.menuNow);
    }
}

TEST_F(TileOverlayTest, DoubleClickTogglesTheChrome)
{
    auto& e = *rig.editor;
    setLayout(1);
    // The first press of a double-click leaves the menu waiting; the double-click drops it.
    e.overlay.mouseDown(press(e.overlay, { 50.0f, 300.0f }));
    EXPECT_EQ(e.overlay.pendingMenuTile, 0);
    e.overlay.mouseDown(press(e.overlay, { 50.0f, 300.0f }, {}, 2));
    e.overlay.mouseDoubleClick(press(e.overlay, { 50.0f, 300.0f }, {}, 2));
    EXPECT_EQ(e.overlay.pendingMenuTile, -1);
    EXPECT_TRUE(e.bar.hidden());
    e.showChrome(true);

    e.overlay.mouseDoubleClick(press(e.overlay, { 50.0f, 20.0f }, {}, 2));
    EXPECT_FALSE(e.bar.hidden()) << "not on the bar";
    e.overlay.mouseDoubleClick(press(e.overlay, { 50.0f, 300.0f }, {}, 2));
    EXPECT_TRUE(e.bar.hidden());
    e.overlay.mouseDown(press(e.overlay, { 50.0f, 20.0f }));
    EXPECT_TRUE(e.bar.hidden()) << "outside the hint box";
    e.overlay.mouseDown(press(e.overlay, { 800.0f - 50.0f, 20.0f }));
    EXPECT_FALSE(e.bar.hidden()) << "the hint box shows it";
    e.overlay.mouseDoubleClick(press(e.overlay, { 50.0f, 300.0f }, {}, 2));
    e.overlay.mouseDoubleClick(press(e.overlay, { 50.0f, 10.0f }, {}, 2));
    EXPECT_FALSE(e.bar.hidden()) << "anywhere while hidden";

    // With nothing playing, the card takes its presses (to open the file chooser); just above
    // it is the tile again.
    const double t = nowSeconds();
    e.transport.tick(t);
    e.transport.tick(t + 2.5);
    ASSERT_TRUE(e.transport.nothingPlaying()) << "silent for 2.5 s";
    const auto card = e.overlay.cardArea();
    EXPECT_EQ(card, juce::Rectangle<int>(190, 522, 420, 78));
    e.overlay.mouseDown(press(e.overlay, { 200.0f, static_cast<float>(card.getY() - 10) }));
    EXPECT_EQ(e.overlay.pendingMenuTile, 0);
}
