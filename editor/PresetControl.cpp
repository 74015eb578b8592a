// Presets, layouts, palettes and the auto-cycle mode.
#include "PresetControl.h"

#include "CanvasSettings.h"
#include "DevOverrides.h"
#include "Palettes.h"
#include "PresetState.h"
#include "PresetTable.h"

#include <algorithm>

namespace
{
// Content for tileIds that a larger layout adds: flare, corona, mesa, coil, tide, ripple,
// satellite, glyph, halo.
constexpr int kFill[9] = { 1, 3, 6, 9, 30, 12, 10, 35, 28 };
} // namespace

// Only references are kept, so the window, processor, canvas, bar and style must outlive this
// object.
PresetControl::PresetControl(juce::Component& w, LirnProcessor& p, lirn::Canvas& c, Bar& b,
                             LirnLookAndFeel& laf, std::function<void()> onTilesChanged)
    : window(w), processor(p), canvas(c), bar(b), lookAndFeel(laf),
      tilesChanged(std::move(onTilesChanged))
{
}

void PresetControl::setTiles(std::vector<int> ids)
{
    tileIds = std::move(ids);
    sendTiles();
}

void PresetControl::sendTiles()
{
    // The copy and the dirty flag are set under the canvas lock, so the canvas never sees a
    // half-written list.
    const juce::ScopedLock sl(canvas.lock);
    canvas.pendingTiles = tileIds;
    canvas.tilesDirty = true;
}

void PresetControl::applyPreset(int index)
{
    // Out-of-range indexes clamp to the first or last preset.
    const auto& preset = lirn::kPresets[juce::jlimit(0, lirn::kNumPresets - 1, index)];
    canvas.layoutIndex = preset.layout;
    const int count = lirn::kLayouts[preset.layout].count;
    // Exactly the layout's tile count is taken from the preset's tile table.
    tileIds.assign(preset.tiles, preset.tiles + count);
    name = preset.name;
    // setPalette writes the state too; writeState runs again below so the new tiles and name are
    // recorded.
    setPalette(preset.palette);
    sendTiles();
    writeState();
    window.repaint();
}

void PresetControl::applyLayout(int index)
{
    index = lirn::clampLayoutIndex(index);
    const auto count = static_cast<size_t>(lirn::kLayouts[index].count);
    // New slots are filled from kFill by position, modulo 9; for example, growing from 2 tiles to
    // 4 adds kFill[2] and kFill[3]. Shrinking drops tiles from the end.
    while (tileIds.size() < count)
        tileIds.push_back(kFill[tileIds.size() % 9]);
    tileIds.resize(count);
    canvas.layoutIndex = index;
    sendTiles();
    // Any layout change renames the look to custom.
    name = "custom";
    writeState();
    window.repaint();
}

void PresetControl::setPalette(int index)
{
    index = juce::jlimit(0, lirn::kNumPalettes - 1, index);
    canvas.paletteIndex = index;
    bar.colourButtons(index);
    writeState();
    window.repaint();
}

void PresetControl::showAutoMode()
{
    const int bars = canvas.autoBars.load();
    bar.autoButton.accent = bars > 0;
    bar.autoButton.label = bars > 0 ? "AUTO " + juce::String(bars) : juce::String("AUTO");
    // The bar is laid out again because the label's width may have changed.
    bar.layout();
    bar.autoButton.repaint();
}

void PresetControl::cycleAuto()
{
    const auto* steps = std::begin(lirn::kAutoSteps);
    const auto* end = std::end(lirn::kAutoSteps);
    const auto* current = std::find(steps, end, canvas.autoBars.load());
    // A value not in the list (a hand-edited state) turns the mode off.
    const int next = (current == end || current + 1 == end) ? 0 : *(current + 1);
    canvas.autoBars = next;
    showAutoMode();
    bar.flash(next > 0 ? "visuals change every " + juce::String(next) + " bars"
                       : juce::String("auto cycle off"),
              2.5);
    writeState();
}

void PresetControl::tick()
{
    // The label is compared first so the bar is laid out again only when the name actually
    // changed.
    const auto label = name.toUpperCase();
    if (label != bar.presetButton.label)
    {
        bar.presetButton.label = label;
        bar.layout();
        bar.presetButton.repaint();
    }

    // The canvas changes tiles by itself while auto-cycling; follow it.
    if (canvas.autoBars.load() <= 0)
        return;
    std::vector<int> current;
    {
        const juce::ScopedLock sl(canvas.lock);
        current = canvas.currentTiles;
    }
    // A list of a different length from the editor's is not taken.
    if (current.size() == tileIds.size() && current != tileIds)
    {
        tileIds = current;
        writeState();
        tilesChanged();
    }
}

void PresetControl::applyDeveloperOverrides()
{
    const auto tileText = lirn::environmentText("LIRN_TILES");
    if (! tileText)
        return;
    const auto ids = parseIdList(*tileText);
    tileIds = ids;
    int layout = lirn::layoutForTileCount(static_cast<int>(ids.size()));
    if (const auto layoutText = lirn::environmentText("LIRN_LAYOUT"))
        layout = lirn::clampLayoutIndex(layoutText->getIntValue());
    // applyLayout resizes the tile list to the layout, fills any new slots from kFill and renames
    // the look; the loop below then puts the parsed ids back over the fill.
    applyLayout(layout);
    const size_t shared = juce::jmin(tileIds.size(), ids.size());
    for (size_t i = 0; i < shared; ++i)
        tileIds[i] = ids[i];
    if (const auto paletteText = lirn::environmentText("LIRN_PALETTE"))
        setPalette(paletteText->getIntValue());
    // Set after applyLayout, which had named the look custom.
    name = "debug";
    // Sent again because the loop changed tiles after applyLayout had already sent them.
    sendTiles();
}

void PresetControl::writeState()
{
    const juce::ScopedLock sl(processor.stateLock);
    lirn::writeLook(processor.state, canvas, { name, tileIds });
}

void PresetControl::readState()
{
    juce::ValueTree state;
    {
        const juce::ScopedLock sl(processor.stateLock);
        // The tree is copied under the lock and read outside it.
        state = processor.state.createCopy();
    }
    lirn::StoredLook look;
    if (! lirn::readLook(state, canvas, look))
    {
        // If the state cannot be read, the look falls back to the control room preset; a negative
        // result from findPreset becomes preset 0.
        applyPreset(juce::jmax(0, lirn::findPreset(lirn::presetAlias("control room"))));
        return;
    }
    showAutoMode();
    name = look.presetName;
    tileIds = look.tiles;
    sendTiles();
    // The palette index was set on the canvas by readLook, so the buttons are coloured from it.
    bar.colourButtons(canvas.paletteIndex.load());
    window.repaint();
}
