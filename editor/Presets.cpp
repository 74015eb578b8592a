// Presets, layouts, palettes and the auto-cycle mode.
#include "CanvasSettings.h"
#include "Editor.h"
#include "Palettes.h"
#include "PresetTable.h"

#include <algorithm>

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

void LirnEditor::applyPreset(int index)
{
    const auto& preset = lirn::kPresets[juce::jlimit(0, lirn::kNumPresets - 1, index)];
    canvas.layoutIndex = preset.layout;
    const int count = lirn::kLayouts[preset.layout].count;
    tiles.assign(preset.tiles, preset.tiles + count);
    presetName = preset.name;
    setPalette(preset.palette);
    sendTiles();
    writeState();
    repaint();
}

void LirnEditor::stepPreset(int direction)
{
    juce::StringArray names;
    for (const auto& preset : lirn::kPresets)
        names.add(preset.name);
    const auto users = userPresets();
    for (const auto& user : users)
        names.add(user.name);

    const int n = names.size();
    const int j = names.indexOf(presetName);
    int k = j >= 0 ? (direction + j + n) % n : (direction > 0 ? 0 : n - 1);
    // A user preset that does not load is stepped over, so a broken file never stops the keys;
    // the factory presets always load, so the walk ends within one round.
    juce::StringArray skipped;
    while (k >= lirn::kNumPresets &&
           ! loadUserPreset(users[static_cast<size_t>(k - lirn::kNumPresets)]))
    {
        skipped.add(flashText);
        k = (k + direction + n) % n;
    }
    if (k < lirn::kNumPresets)
        applyPreset(k);
    const auto position = juce::String(k + 1) + " / " + juce::String(n);
    if (skipped.isEmpty())
        setFlash(position, 1.5);
    else
        setFlash(position + ", " + skipped.joinIntoString(", "), 4.0);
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

void LirnEditor::colourButtons(int palette)
{
    const auto accent = toColour(lirn::kPalettes[palette].c2);
    for (auto* button :
         { &prevButton, &nextButton, &presetButton, &layoutButton, &paletteButton, &autoButton,
           &filmButton, &hideButton, &settingsButton, &aboutButton, &pauseButton, &ejectButton })
    {
        button->colour = accent;
        button->repaint();
    }
}

void LirnEditor::setPalette(int index)
{
    index = juce::jlimit(0, lirn::kNumPalettes - 1, index);
    canvas.paletteIndex = index;
    colourButtons(index);
    writeState();
    repaint();
}

void LirnEditor::showAutoMode()
{
    const int bars = canvas.autoBars.load();
    autoButton.accent = bars > 0;
    autoButton.label = bars > 0 ? "AUTO " + juce::String(bars) : juce::String("AUTO");
    layoutBar();
    autoButton.repaint();
}

void LirnEditor::cycleAuto()
{
    const auto* steps = std::begin(lirn::kAutoSteps);
    const auto* end = std::end(lirn::kAutoSteps);
    const auto* current = std::find(steps, end, canvas.autoBars.load());
    // A value not in the list (a hand-edited state) turns the mode off.
    const int next = (current == end || current + 1 == end) ? 0 : *(current + 1);
    canvas.autoBars = next;
    showAutoMode();
    setFlash(next > 0 ? "visuals change every " + juce::String(next) + " bars"
                      : juce::String("auto cycle off"),
             2.5);
    writeState();
}
