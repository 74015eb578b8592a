// Layouts, palettes and the tile list handed to the canvas.
#include "Editor.h"

#include "Palettes.h"

namespace
{
// Content for tiles that a larger layout adds: flare, corona, mesa, coil, tide, ripple,
// satellite, glyph, halo.
constexpr int kFill[9] = { 1, 3, 6, 9, 30, 12, 10, 35, 28 };
} // namespace

void LirnEditor::sendTiles()
{
    const juce::ScopedLock sl(canvas.lock);
    canvas.pendingTiles = tiles;
    canvas.tilesDirty = true;
}

void LirnEditor::applyLayout(int index)
{
    index = lirn::clampLayoutIndex(index);
    const auto count = static_cast<size_t>(lirn::kLayouts[index].count);
    while (tiles.size() < count)
        tiles.push_back(kFill[tiles.size() % 9]);
    tiles.resize(count);
    canvas.layoutIndex = index;
    sendTiles();
    presetName = "custom";
    writeState();
    repaint();
}

void LirnEditor::setPalette(int index)
{
    index = juce::jlimit(0, lirn::kNumPalettes - 1, index);
    canvas.paletteIndex = index;
    const auto accent = toColour(lirn::kPalettes[index].c2);
    for (auto* button :
         { &prevButton, &nextButton, &presetButton, &layoutButton, &paletteButton, &autoButton,
           &filmButton, &hideButton, &settingsButton, &aboutButton, &pauseButton, &ejectButton })
    {
        button->colour = accent;
        button->repaint();
    }
    writeState();
    repaint();
}
