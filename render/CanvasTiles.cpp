/*
 * Carries the editor's changes to the render thread. click and autoCycle write under `lock`.
 * applyPending, once a frame, takes the queued clicks and, when tilesDirty is set, the new tile
 * list, rebuilds the tiles that changed and routes each click to its tile's content. An autoCycle
 * change shows up on the next applyPending.
 */
#include "Canvas.h"

#include <algorithm>

namespace lirn
{

void Canvas::click(int tile, int action)
{
    const juce::ScopedLock sl(lock);
    pendingActions.push_back({ tile, action });
}

void Canvas::applyPending()
{
    bool dirty = false;
    takenActions.clear();
    {
        const juce::ScopedLock sl(lock);
        dirty = tilesDirty;
        tilesDirty = false;
        // Copied under the lock, because the editor may write pendingTiles at any time.
        if (dirty)
            currentTiles = pendingTiles;
        // Swapping keeps both lists' capacity, so queuing and taking clicks stop allocating.
        std::swap(takenActions, pendingActions);
    }

    if (dirty)
    {
        const auto& wanted = currentTiles; // only the render thread writes it
        // The tile vector only grows. Surplus tiles get id -1, which destroys their content and
        // leaves them empty.
        if (tiles.size() < wanted.size())
            tiles.resize(wanted.size());
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            const int id = i < wanted.size() ? wanted[i] : -1;
            Tile& tile = tiles[i];
            // A tile keeping its id keeps its content and its state. Only changed slots are
            // destroyed and made again.
            if (id == tile.id)
                continue;
            destroyContent(tile, true);
            tile.id = id;
            tile.content = registry.create(id);
        }
    }

    // Contents handle their own clicks; the canvas only routes them to the tile.
    CanvasControls controls { targetIndex, meterResetRequest };
    for (const auto& [t, a] : takenActions)
    {
        // Clicks on indices out of range or on empty tiles are dropped.
        if (t < 0 || t >= static_cast<int>(tiles.size()) ||
            tiles[static_cast<size_t>(t)].content == nullptr)
            continue;
        tiles[static_cast<size_t>(t)].content->action(a, controls);
    }
}

void Canvas::autoCycle()
{
    const int period = autoBars.load();
    // Counts bar ticks only while cycling is on, and changes visuals every period-th one: with
    // autoBars 4, on ticks 4, 8, 12 and so on.
    if (period <= 0 || ! features.barTick)
        return;
    barCount += 1;
    if (barCount % period != 0)
        return;

    {
        const juce::ScopedLock sl(lock);
        cycleScratch = currentTiles;
    }
    bool changed = false;
    const auto& visuals = registry.visuals;
    for (auto& entry : cycleScratch)
    {
        // Meter tiles and empty tiles are never replaced.
        if (! registry.showsVisual(entry) || visuals.count == 0)
            continue;
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            // A 32-bit linear congruential step. The shift drops the low bits, which are the least
            // random in such a generator.
            rng = rng * 1664525u + 1013904223u;
            const int candidate =
                visuals.rows[(rng >> 8) % static_cast<uint32_t>(visuals.count)].id;
            // The candidate is checked against the list as changed so far, so a cycle never adds a
            // duplicate. After 8 failed tries the entry keeps its visual.
            if (std::find(cycleScratch.begin(), cycleScratch.end(), candidate) ==
                cycleScratch.end())
            {
                entry = candidate;
                changed = true;
                break;
            }
        }
    }
    if (changed)
    {
        const juce::ScopedLock sl(lock);
        pendingTiles = cycleScratch;
        tilesDirty = true;
    }
}

} // namespace lirn
