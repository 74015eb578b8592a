/*
 * Sets the canvas's layout, palette and hidden bar through its atomics, then hands over the tile
 * ids and marks them dirty together under the canvas lock.
 */
#include "HeadlessCanvas.h"

#include "Contents.h"

namespace lirn::tools
{

std::unique_ptr<Canvas> makeHeadlessCanvas(AnalysisSource source, const std::vector<int>& tiles,
                                           int layout, int palette)
{
    auto canvas = std::make_unique<Canvas>(source, allContents());
    canvas->layoutIndex.store(layout);
    canvas->paletteIndex.store(palette);
    canvas->chromeHidden.store(true);
    {
        const juce::ScopedLock sl(canvas->lock);
        canvas->pendingTiles = tiles;
        canvas->tilesDirty = true;
    }
    return canvas;
}

} // namespace lirn::tools
