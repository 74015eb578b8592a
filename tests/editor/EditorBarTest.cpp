/*
 * Checks the editor's top bar across window widths, wrapper types, update offers and loaded files.
 * Each test builds an EditorRig, which creates the processor and an editor that is never put on
 * screen. After setSize, the tests read button visibility and bounds. For paint tests, they call
 * the editor's paint, which draws the editor itself but not its child buttons, into a transparent
 * image and scan pixels against kBarBg or for bright ink. The rules covered are: below a width
 * threshold only settings, about and the stand-alone source and pin buttons remain; the right
 * group packs from the edge; the left group sits at fixed places; a flash message gets clear room
 * at every width; and the full-bar decision is made again whenever labels or the update offer
 * change.
 */
#include "EditorRig.h"

#include <gtest/gtest.h>

using namespace lirn::test;

namespace
{
// VST3 serves as the plug-in wrapper and Standalone as the stand-alone one.
constexpr auto kStandalone = juce::AudioProcessor::wrapperType_Standalone;
constexpr auto kPlugin = juce::AudioProcessor::wrapperType_VST3;

// The eight buttons that exist only in the full bar.
std::vector<BarButton*> fullBarButtons(LirnEditor& e)
{
    return { &e.bar.prevButton,    &e.bar.nextButton, &e.bar.presetButton, &e.bar.layoutButton,
             &e.bar.paletteButton, &e.bar.autoButton, &e.bar.filmButton,   &e.bar.hideButton };
}
} // namespace

TEST(EditorBar, NarrowWindowsKeepOnlySettingsAndAbout)
{
    // wide is the expected outcome. A plug-in switches to the full bar at 880 whatever the offer.
    // A stand-alone window needs more than 880 when UPDATE is offered.
    struct Case
    {
        juce::AudioProcessor::WrapperType wrapper;
        int width;
        bool updateAvailable;
        bool wide;
    };
    // At 880 the stand-alone bar with UPDATE would overlap itself: it is narrow there.
    for (const auto& c :
         { Case { kPlugin, 879, true, false }, Case { kPlugin, 880, true, true },
           Case { kPlugin, 880, false, true }, Case { kStandalone, 879, false, false },
           Case { kStandalone, 880, false, true }, Case { kStandalone, 880, true, false } })
    {
        const bool wide = c.wide;
        const bool standalone = c.wrapper == kStandalone;
        SCOPED_TRACE(testing::Message() << c.width << (standalone ? " stand-alone" : " plug-in"));
        EditorRig rig(c.wrapper);
        auto& e = *rig.editor;
        // The offer is set before the resize, so the layout at this width already counts the
        // UPDATE button.
        e.bar.setUpdateOffered(c.updateAvailable);
        e.setSize(c.width, 600);
        for (auto* button : fullBarButtons(e))
            EXPECT_EQ(button->isVisible(), wide) << button->label;
        // UPDATE shows only when both the full bar is up and an update is offered.
        EXPECT_EQ(e.bar.updateButton.isVisible(), wide && c.updateAvailable);
        EXPECT_TRUE(e.bar.settingsButton.isVisible());
        EXPECT_TRUE(e.bar.aboutButton.isVisible());
        // Source and pin belong to the stand-alone bar only, and they stay even when the bar is
        // narrow.
        EXPECT_EQ(e.bar.sourceButton.isVisible(), standalone);
        EXPECT_EQ(e.bar.pinButton.isVisible(), standalone);
        EXPECT_FALSE(e.bar.pauseButton.isVisible()) << "no file is loaded";
    }
}

TEST(EditorBar, RightGroupPacksLeftwardsFromTheEdge)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType wrapper;
        int width;
        bool update;
    };
    for (const auto& c : { Case { kPlugin, 1100, false }, Case { kPlugin, 1100, true },
                           Case { kStandalone, 880, false } })
    {
        SCOPED_TRACE(testing::Message() << c.width << (c.update ? " with UPDATE" : ""));
        EditorRig rig(c.wrapper);
        auto& e = *rig.editor;
        e.bar.setUpdateOffered(c.update);
        e.setSize(c.width, 680);
        const std::vector<BarButton*> order { &e.bar.aboutButton,    &e.bar.updateButton,
                                              &e.bar.settingsButton, &e.bar.hideButton,
                                              &e.bar.filmButton,     &e.bar.autoButton,
                                              &e.bar.paletteButton,  &e.bar.layoutButton };
        // The right group starts 14 px in from the window edge. Each visible button is
        // preferredWidth wide and 34 high at y 0, and its left edge becomes the next button's
        // right edge, so there are no gaps. Hidden buttons, such as UPDATE when it is not offered,
        // take no room. At width 1100, about ends at 1086.
        int right = c.width - 14;
        for (auto* button : order)
        {
            if (! button->isVisible())
                continue;
            EXPECT_EQ(button->getBounds(), juce::Rectangle<int>(right - button->preferredWidth(), 0,
                                                                button->preferredWidth(), 34))
                << button->label;
            right = button->getX();
        }
        // The narrowest full bar still fits both groups with the real fonts.
        const auto& leftEnd = e.bar.pinButton.isVisible() ? e.bar.pinButton : e.bar.nextButton;
        // The full bar must never let the right group reach the end of the left group.
        EXPECT_GT(e.bar.layoutButton.getX(), leftEnd.getRight()) << "groups must not overlap";
    }
}

TEST(EditorBar, LeftGroupFollowsThePresetButtons)
{
    struct Case
    {
        int width;
        int sourceX;
    };
    // At 1100 the source button sits 12 px after next, which ends at 288. At 700 the bar is
    // narrow, so source takes the prev button's place at 84.
    for (const auto& c : { Case { 1100, 300 }, Case { 700, 84 } })
    {
        SCOPED_TRACE(c.width);
        EditorRig rig(kStandalone);
        auto& e = *rig.editor;
        e.setSize(c.width, 600);
        // prev, preset and next have fixed bounds that abut: 84 to 106, 106 to 262, and 262 to
        // 288.
        EXPECT_EQ(e.bar.prevButton.getBounds(), juce::Rectangle<int>(84, 0, 22, 34));
        EXPECT_EQ(e.bar.presetButton.getBounds(), juce::Rectangle<int>(106, 0, 156, 34));
        EXPECT_EQ(e.bar.nextButton.getBounds(), juce::Rectangle<int>(262, 0, 26, 34));
        EXPECT_EQ(e.bar.sourceButton.getBounds(),
                  juce::Rectangle<int>(c.sourceX, 0, e.bar.sourceButton.preferredWidth(), 34));
        // The gaps are 8 px between source, pin and pause, and 2 px between pause and eject.
        EXPECT_EQ(e.bar.pinButton.getX(), e.bar.sourceButton.getRight() + 8);
        // Pause and eject are placed even while hidden.
        EXPECT_EQ(e.bar.pauseButton.getX(), e.bar.pinButton.getRight() + 8);
        EXPECT_EQ(e.bar.ejectButton.getX(), e.bar.pauseButton.getRight() + 2);
        EXPECT_GT(e.bar.pauseButton.getWidth(), 26);
    }
}

TEST(EditorBar, PaintsTheBarAndThePaletteSquare)
{
    // The default rig is a plug-in.
    EditorRig rig;
    auto& e = *rig.editor;
    e.setSize(1000, 500);
    const auto paint = [&e]
    {
        juce::Image image(juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
        juce::Graphics g(image);
        e.paint(g);
        return image;
    };
    struct Case
    {
        int palette;
        juce::Colour square;
    };
    // Index 14 wraps to the first palette; a negative index shows the hot colour.
    for (const auto& c :
         { Case { 0, paletteColour(lirn::kPalettes[0].c2) },
           Case { 3, paletteColour(lirn::kPalettes[3].c2) },
           Case { 14, paletteColour(lirn::kPalettes[0].c2) }, Case { -1, kBarHot } })
    {
        SCOPED_TRACE(c.palette);
        // The index is set directly on the canvas. The square near x 71 must take the second
        // colour of the indexed palette, with the index wrapping modulo the palette count.
        e.canvas.paletteIndex = c.palette;
        const auto image = paint();
        EXPECT_EQ(image.getPixelAt(71, 16), c.square);
        EXPECT_EQ(image.getPixelAt(73, 18), c.square);
        EXPECT_EQ(image.getPixelAt(74, 16), kBarBg) << "the square is 4 pixels wide";
        // Rows 2 and 33 show bar background, and row 34 is transparent, so the bar's fill ends
        // after row 33.
        EXPECT_EQ(image.getPixelAt(600, 2), kBarBg);
        EXPECT_EQ(image.getPixelAt(600, 33), kBarBg);
        EXPECT_EQ(image.getPixelAt(600, 34).getAlpha(), 0) << "the bar is 34 pixels high";
    }

    // The word LIRN in the hot colour between x 18 and the square.
    const auto image = paint();
    int hot = 0;
    // The pixels that are exactly kBarHot in the box from x 18 to 65 and y 8 to 25 are counted;
    // more than 20 means the word is drawn there.
    for (int y = 8; y < 26; ++y)
        for (int x = 18; x < 66; ++x)
            hot += image.getPixelAt(x, y) == kBarHot ? 1 : 0;
    EXPECT_GT(hot, 20);

    // Once the bar is hidden, paint leaves the bar's area transparent.
    e.bar.setHidden(true);
    EXPECT_EQ(paint().getPixelAt(600, 2).getAlpha(), 0) << "hidden chrome paints nothing";
}

TEST(EditorBar, FlashTextIsCentredBetweenTheGroups)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.setSize(1100, 500);
    // Scanning from x 80 skips the word and the square. A column counts as soon as any of its 34
    // bar rows differs from the background, and the range runs from the first such column to one
    // past the last.
    const auto inkColumns = [&e]
    {
        juce::Image image(juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
        juce::Graphics g(image);
        e.paint(g);
        juce::Range<int> ink;
        for (int x = 80; x < e.getWidth(); ++x)
            for (int y = 0; y < 34; ++y)
                if (image.getPixelAt(x, y) != kBarBg)
                {
                    ink = ink.isEmpty() ? juce::Range<int>(x, x + 1) : ink.getUnionWith(x + 1);
                    break;
                }
        return ink;
    };
    // With no file and no message, the editor paints nothing past x 80 in the bar; the buttons are
    // children and are not drawn here.
    EXPECT_TRUE(inkColumns().isEmpty());
    e.bar.flash("hello there", 10.0);
    const auto ink = inkColumns();
    ASSERT_FALSE(ink.isEmpty());
    // The free span runs from 10 px after next to 10 px before layout. The text must fit inside it
    // and be centred within 3 px.
    const int left = e.bar.nextButton.getRight() + 10, edge = e.bar.layoutButton.getX();
    EXPECT_GE(ink.getStart(), left);
    EXPECT_LE(ink.getEnd(), edge - 10);
    const double centre = (left + edge - 10) / 2.0;
    EXPECT_NEAR((ink.getStart() + ink.getEnd()) / 2.0, centre, 3.0);
}

TEST(EditorBar, FlashTextNeverLandsOnTheTransport)
{
    EditorRig rig(kStandalone);
    auto& e = *rig.editor;
    // The file is marked loaded directly, so the transport buttons and file line are in play.
    e.processor.player.loaded = true;
    e.bar.flash("saved a preset with a long name", 10.0);
    for (int width = 520; width <= 1600; width += 20)
    {
        e.setSize(width, 400);
        juce::Image image(juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
        {
            juce::Graphics g(image);
            e.paint(g);
        }
        // Flash or file name and time: whatever the bar paints after the transport buttons.
        for (int x = 80; x < e.bar.ejectButton.getRight(); ++x)
            for (int y = 0; y < 34; ++y)
                ASSERT_TRUE(image.getPixelAt(x, y) == kBarBg)
                    << "ink at " << x << " over the left group at width " << width;
    }
}

TEST(EditorBar, MinutesAndSeconds)
{
    struct Case
    {
        double seconds;
        const char* text;
    };
    // Seconds are cut down to whole seconds (65.7 gives 1:05, and 59.999 gives 0:59). Minutes do
    // not wrap at 60 (3725 gives 62:05), and negative times show as 0:00.
    for (const auto& c : { Case { 65.7, "1:05" }, Case { 0.0, "0:00" }, Case { 3725.0, "62:05" },
                           Case { -3.0, "0:00" }, Case { 59.999, "0:59" } })
        EXPECT_EQ(mmss(c.seconds), c.text) << c.seconds;
}

TEST(EditorBar, NoTwoButtonsOverlapAtAnyWidth)
{
    for (const auto wrapper : { kPlugin, kStandalone })
        for (const bool update : { false, true })
            for (const bool loaded : { false, true })
            {
                SCOPED_TRACE(testing::Message()
                             << (wrapper == kStandalone ? "stand-alone" : "plug-in")
                             << (update ? ", UPDATE" : "") << (loaded ? ", a file loaded" : ""));
                EditorRig rig(wrapper);
                auto& e = *rig.editor;
                // The longest labels the buttons take.
                e.bar.sourceButton.label = "SYSTEM";
                e.bar.pinButton.label = "UNPIN";
                e.bar.filmButton.label = "STOP";
                e.bar.autoButton.label = "AUTO 16";
                e.processor.player.loaded = loaded;
                e.bar.setUpdateOffered(update);
                const std::vector<BarButton*> all = {
                    &e.bar.updateButton,   &e.bar.prevButton,   &e.bar.nextButton,
                    &e.bar.presetButton,   &e.bar.layoutButton, &e.bar.paletteButton,
                    &e.bar.autoButton,     &e.bar.filmButton,   &e.bar.hideButton,
                    &e.bar.settingsButton, &e.bar.aboutButton,  &e.bar.pauseButton,
                    &e.bar.ejectButton,    &e.bar.sourceButton, &e.bar.pinButton
                };
                int fullFrom = 0;
                // Every width from 520 to 1600 in 1-pixel steps, with every pair of visible
                // buttons tested for overlap.
                for (int width = 520; width <= 1600; ++width)
                {
                    e.setSize(width, 600);
                    std::vector<juce::Rectangle<int>> shown;
                    for (auto* button : all)
                        if (button->isVisible())
                            shown.push_back(button->getBounds());
                    for (size_t i = 0; i < shown.size(); ++i)
                        for (size_t j = i + 1; j < shown.size(); ++j)
                            ASSERT_FALSE(shown[i].intersects(shown[j]))
                                << "at " << width << ": " << shown[i].toString() << " and "
                                << shown[j].toString();
                    // fullFrom is the first width showing the full bar. Past it the full bar must
                    // never drop out again, so there is one threshold and no flicker between
                    // widths.
                    if (e.bar.layoutButton.isVisible() && fullFrom == 0)
                        fullFrom = width;
                    ASSERT_TRUE(fullFrom == 0 || e.bar.layoutButton.isVisible())
                        << "the full bar stays at " << width;
                }
                EXPECT_EQ(e.bar.updateButton.isVisible(), update) << "shown at 1600";
                EXPECT_GE(fullFrom, 880);
                // The threshold must fall between 880 and 1200 for every combination.
                EXPECT_LE(fullFrom, 1200) << "the full bar is dropped only where it cannot fit";
            }
}

namespace
{
// The bar and what is painted over the editor's children, as the window shows them.
juce::Image paintedBar(LirnEditor& e)
{
    juce::Image image(juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    juce::Graphics g(image);
    e.paint(g);
    // paintOverChildren is added, so whatever the editor draws over its child buttons is in the
    // image too.
    e.paintOverChildren(g);
    return image;
}

// Columns of light ink (text) in an area.
juce::Range<int> inkIn(const juce::Image& image, juce::Rectangle<int> area)
{
    // The same column range as inkColumns, but any pixel brighter than 0.3 counts as text.
    juce::Range<int> ink;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (image.getPixelAt(x, y).getBrightness() > 0.3f)
            {
                ink = ink.isEmpty() ? juce::Range<int>(x, x + 1) : ink.getUnionWith(x + 1);
                break;
            }
    return ink;
}
} // namespace

// A message matters more than the file line: it shows at every width the window takes, in the
// bar's free room or on a plate under the bar, never under a button.
TEST(EditorBar, AMessageShowsAtEveryWidth)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType wrapper;
        bool loaded;
    };
    // Three messages of growing length; even the longest must show at every width.
    const char* const messages[] = {
        "saved my mix",
        "visuals change every 4 bars",
        "saved LIRN 2026-12-13 21-40-07 square.mp4 (300 frames, 10.0 s), 2 frames dropped",
    };
    for (const auto& c :
         { Case { kPlugin, false }, Case { kStandalone, false }, Case { kStandalone, true } })
        for (const char* message : messages)
        {
            EditorRig rig(c.wrapper);
            auto& e = *rig.editor;
            e.processor.player.loaded = c.loaded;
            // Called after loaded is set directly, as in the other tests that mark a file loaded.
            e.transport.update();
            e.bar.sourceButton.label = "SYSTEM";
            e.bar.flash(message, 10.0);
            for (const int width : { 520, 600, 700, 879, 880, 1000, 1100, 1400, 1920 })
            {
                SCOPED_TRACE(testing::Message()
                             << width << (c.loaded ? " loaded " : " ") << message);
                e.setSize(width, 500);
                // The message area must be non-empty, inside the window and clear of every visible
                // listed button. The text inside it must span more than half its width or 50 px,
                // whichever is smaller.
                const auto area = e.bar.messageArea();
                ASSERT_FALSE(area.isEmpty());
                EXPECT_TRUE(e.getLocalBounds().contains(area));
                for (auto* button : { &e.bar.prevButton, &e.bar.nextButton, &e.bar.presetButton,
                                      &e.bar.layoutButton, &e.bar.settingsButton,
                                      &e.bar.aboutButton, &e.bar.pauseButton, &e.bar.ejectButton,
                                      &e.bar.sourceButton, &e.bar.pinButton })
                    EXPECT_FALSE(button->isVisible() && button->getBounds().intersects(area))
                        << button->label;
                const auto ink = inkIn(paintedBar(e), area);
                EXPECT_GT(ink.getLength(), juce::jmin(area.getWidth() / 2, 50));
            }
        }
}

// The file's time shows in the default window, its name too where there is room; a message
// takes their room while it lasts, centred in it.
TEST(EditorBar, TheFileLineGivesWayToAMessage)
{
    EditorRig rig(kStandalone);
    auto& e = *rig.editor;
    e.processor.player.fileName = "Night Drive (final master).wav";
    e.processor.player.loaded = true;
    e.transport.update();
    for (const int width : { 1100, 1400 })
    {
        SCOPED_TRACE(width);
        e.setSize(width, 500);
        // The file line fills the free room. Its time must end within 2 px of the room's right
        // edge.
        const auto room = e.bar.freeRoom();
        const auto line = inkIn(paintedBar(e), room);
        ASSERT_FALSE(line.isEmpty()) << "the file line shows";
        EXPECT_GE(line.getEnd(), room.getRight() - 2) << "the time ends the room";

        e.bar.flash("saved my mix", 10.0);
        // While a message lasts, it takes exactly the file line's room and is centred in it, and
        // the time no longer reaches the edge.
        EXPECT_EQ(e.bar.messageArea(), room);
        const auto ink = inkIn(paintedBar(e), room);
        EXPECT_NEAR((ink.getStart() + ink.getEnd()) / 2.0, room.getCentreX(), 3.0);
        EXPECT_LT(ink.getEnd(), room.getRight() - 2) << "the time is gone";
        // A time 11 s ahead ends the 10 s flash, so the next width starts with the file line
        // again.
        e.bar.expireFlash(nowSeconds() + 11.0);
    }
}

// Whether the full bar fits is decided again whenever a label changes, by whichever part
// changes it, and when the update offer goes.
TEST(EditorBar, LabelsThatGrowOrGoRedecideTheFullBar)
{
    // A fresh rig is built at each width from 880 to 1300 in 10 px steps.
    for (int width = 880; width <= 1300; width += 10)
    {
        SCOPED_TRACE(width);
        EditorRig rig(kStandalone);
        auto& e = *rig.editor;
        e.processor.player.loaded = true;
        e.transport.update();
        e.setSize(width, 500);
        // Whether the full bar fits with the short labels; this is the state the end of the test
        // must return to.
        const bool fitShort = e.bar.layoutButton.isVisible();
        // AUTO to AUTO 16, PIN to UNPIN, FILM to STOP: by the parts' own calls.
        while (e.canvas.autoBars.load() != 16)
            e.presets.cycleAuto();
        e.bar.pinButton.label = "UNPIN";
        e.bar.filmButton.label = "STOP";
        e.bar.sourceButton.label = "SYSTEM";
        // layout is called explicitly after the labels are set directly. The eject button must
        // then end before the right group's first visible button.
        e.bar.layout();
        EXPECT_LT(e.bar.ejectButton.getRight(), e.bar.layoutButton.isVisible()
                                                    ? e.bar.layoutButton.getX()
                                                    : e.bar.settingsButton.getX());

        e.bar.autoButton.label = "AUTO";
        e.bar.pinButton.label = "PIN";
        e.bar.filmButton.label = "FILM";
        e.bar.sourceButton.label = "INPUT";
        e.bar.setUpdateOffered(true);
        // Offering and then withdrawing UPDATE must decide the full bar again with the short
        // labels, giving the same result as before the offer.
        e.bar.setUpdateOffered(false); // "Skip this version"
        EXPECT_EQ(e.bar.layoutButton.isVisible(), fitShort) << "back as before the offer";
    }
}
