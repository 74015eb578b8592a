/*
 * Exercises how the canvas turns tile id lists into contents and routes input to them.
 * applyPending swaps a pending list in, keeping the content of any tile whose id did not change,
 * and leaves tiles with no factory empty. An id the registry does not know gets the fallback
 * content. Clicks are queued and applied in order by the next applyPending. autoCycle, driven by
 * the bar tick in the features, writes a new pending list of visuals every autoBars bars.
 */
#include "CanvasFixture.h"

#include <algorithm>
#include <set>

using lirntest::CanvasTest;

TEST_F(CanvasTest, ATileListChangeKeepsUnchangedContentsAndReplacesTheOthers)
{
    setTiles({ 1, 2, 3 });
    // Called directly: no frame is rendered, and the pending list is applied alone.
    canvas.applyPending();
    ASSERT_EQ(tileIds(), (std::vector<int> { 1, 2, 3 }));
    const auto* first = contentOf(0);
    const auto* third = contentOf(2);
    {
        const juce::ScopedLock sl(canvas.lock);
        EXPECT_EQ(canvas.currentTiles, (std::vector<int> { 1, 2, 3 }));
        EXPECT_FALSE(canvas.tilesDirty);
    }

    setTiles({ 1, 5, 3 });
    canvas.applyPending();
    EXPECT_EQ(tileIds(), (std::vector<int> { 1, 5, 3 }));
    // Tiles 0 and 2 kept their ids, so the very same objects survive the change.
    EXPECT_EQ(contentOf(0), first);
    EXPECT_EQ(contentOf(2), third);
    EXPECT_EQ(log.created[1], 1);
    EXPECT_EQ(log.released[2], 1) << "a replaced content frees its GL objects";
    EXPECT_EQ(log.destroyed[2], 1);
    EXPECT_EQ(log.created[5], 1);

    // Shorter lists empty the tiles past their end; tiles never shrink. Negative ids stay empty.
    setTiles({ 1, -1 });
    canvas.applyPending();
    // The list is one shorter, yet three tiles remain: the third becomes empty and its content 3
    // is released.
    EXPECT_EQ(tileIds(), (std::vector<int> { 1, -1, -1 }));
    EXPECT_EQ(contentOf(1), nullptr);
    EXPECT_EQ(contentOf(2), nullptr);
    EXPECT_EQ(log.released[3], 1);
    EXPECT_EQ(log.created.count(-1), 0u);

    // Nothing pending: nothing changes.
    canvas.applyPending();
    EXPECT_EQ(contentOf(0), first);
}

TEST_F(CanvasTest, IdsWithoutAClassLeaveTheTileEmpty)
{
    EXPECT_EQ(registry.create(-1), nullptr);
    // Odd ids stand for classes that are not built: their rows make nothing. An unknown id shows
    // the fallback, here id 0.
    registry = probesWithGaps.registry();
    // Ids 1 and 101 are odd, so their rows have no factory. Id 2 builds normally, and 500 is
    // unknown, so it gets the fallback.
    setTiles({ 1, 2, 101, 500 });
    canvas.applyPending();
    EXPECT_EQ(tileIds(), (std::vector<int> { 1, 2, 101, 500 }));
    EXPECT_EQ(contentOf(0), nullptr);
    EXPECT_EQ(contentOf(2), nullptr);
    EXPECT_NE(contentOf(1), nullptr);

    // Clicks on the two empty tiles must be dropped when the frame applies them.
    canvas.click(0, 1);
    canvas.click(2, 2);
    canvas.layoutIndex = 14;
    session->renderFrame(); // empty tiles draw nothing, and their clicks go nowhere
    EXPECT_EQ(log.actions.size(), 0u);
    EXPECT_EQ(log.tilesDrawn(), 2) << "tiles 1 and 3 drew";
    EXPECT_EQ(log.created[0], 1) << "the unknown id's fallback";
}

TEST_F(CanvasTest, ClicksReachOnlyTheContentOfTheirTile)
{
    // Two meters, a visual and an empty tile; the loop checks each click against the id of the
    // tile it targets.
    setTiles({ 102, 100, 5, -1 });
    canvas.applyPending();
    const struct
    {
        int tile, action;
        bool reachesContent;
    } cases[] = {
        { 0, 2, true },   { 0, 1, true },  { 1, 1, true },
        { 2, 1, true },   { 3, 1, false }, // empty tile
        { 4, 1, false },                   // past the tiles
        { -1, 1, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tile " << c.tile << " action " << c.action);
        log.actions.clear();
        canvas.click(c.tile, c.action);
        canvas.applyPending();
        ASSERT_EQ(log.actions.size(), c.reachesContent ? 1u : 0u);
        if (c.reachesContent)
        {
            const int id = canvas.tiles[static_cast<size_t>(c.tile)].id;
            EXPECT_EQ(log.actions[0], std::make_pair(id, c.action));
        }
    }
    // Content actions get the controls object, but the probe ignores it, so neither control moves.
    EXPECT_EQ(canvas.targetIndex.load(), 0) << "the canvas itself changes nothing";
    EXPECT_FALSE(canvas.meterResetRequest.load());

    // Several queued clicks apply in order, once.
    log.actions.clear();
    // Both clicks are queued before one apply; the second apply must find the queue empty.
    canvas.click(2, 4);
    canvas.click(1, 5);
    canvas.applyPending();
    canvas.applyPending();
    EXPECT_EQ(log.actions, (std::vector<std::pair<int, int>> { { 5, 4 }, { 100, 5 } }));
}

TEST_F(CanvasTest, AutoCycleReplacesVisualsOnEveryNthBarWithoutDuplicates)
{
    // Meters 104 and 111 and the empty tile stay fixed; only tiles 1, 2 and 4 are visuals, and 3
    // appears twice at the start.
    const std::vector<int> start { 104, 3, 3, -1, 7, 111 };
    {
        const juce::ScopedLock sl(canvas.lock);
        canvas.currentTiles = start;
        canvas.tilesDirty = false;
    }
    // With two bars per cycle, only every second bar tick writes a new pending list.
    canvas.autoBars = 2;

    auto bar = [this](bool tick)
    {
        canvas.features.barTick = tick;
        canvas.autoCycle();
        const juce::ScopedLock sl(canvas.lock);
        return canvas.tilesDirty;
    };
    EXPECT_FALSE(bar(false)) << "no bar boundary";
    EXPECT_FALSE(bar(true)) << "first bar of two";
    ASSERT_TRUE(bar(true));

    std::vector<int> previous = start;
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE(round);
        std::vector<int> next;
        {
            const juce::ScopedLock sl(canvas.lock);
            next = canvas.pendingTiles;
            // Applied by the frame loop: this becomes the current list.
            canvas.currentTiles = next;
            canvas.tilesDirty = false;
        }
        ASSERT_EQ(next.size(), start.size());
        EXPECT_EQ(next[0], 104) << "meters are never replaced";
        EXPECT_EQ(next[5], 111);
        EXPECT_EQ(next[3], -1) << "empty tiles stay empty";
        for (size_t i : { 1u, 2u, 4u })
        {
            EXPECT_GE(next[i], 0);
            EXPECT_LT(next[i], lirntest::ProbeContents::kVisuals);
            // Each visual must change from the last round, stay among the 42 probe visuals, and
            // the three must differ from one another.
            EXPECT_NE(next[i], previous[i]);
        }
        const std::set<int> visuals { next[1], next[2], next[4] };
        EXPECT_EQ(visuals.size(), 3u) << "no visual shown twice";
        previous = next;
        bar(true);
        ASSERT_TRUE(bar(true));
    }
}

TEST_F(CanvasTest, AutoCycleIsOffAtZeroBars)
{
    {
        const juce::ScopedLock sl(canvas.lock);
        canvas.currentTiles = { 1, 2 };
        canvas.tilesDirty = false;
    }
    // Zero bars turns cycling off, however many bar ticks arrive.
    canvas.autoBars = 0;
    canvas.features.barTick = true;
    for (int i = 0; i < 4; ++i)
        canvas.autoCycle();
    const juce::ScopedLock sl(canvas.lock);
    EXPECT_FALSE(canvas.tilesDirty);
}
