// User presets: one JSON file per preset, listed afresh whenever a menu or a step needs them;
// stepping walks the factory presets and then these.
#include "PresetControl.h"

#include "NamePanel.h"
#include "PresetTable.h"

juce::File PresetControl::presetDir() const
{
    return lirn::userPresetFolder();
}

std::vector<lirn::PresetFile> PresetControl::userPresets() const
{
    return lirn::listPresetFiles(presetDir());
}

void PresetControl::savePresetAs()
{
    auto panel = std::make_unique<NamePanel>(presetDir());
    // The panel closes with the editor, and this part with it.
    panel->onDone = [this](const juce::String& chosen) { saveUserPreset(chosen); };
    showPanel(std::move(panel), bar.presetButton);
}

void PresetControl::saveUserPreset(const juce::String& wanted)
{
    lirn::PresetLook look;
    look.layout = canvas.layoutIndex.load();
    look.palette = canvas.paletteIndex.load();
    look.tiles = tileIds;
    for (size_t i = 0; i < look.settings.size(); ++i)
        look.settings[i] = (canvas.*lirn::kCanvasSettings[i].field).load();

    const auto written = lirn::writePresetFile(presetDir(), wanted, look);
    if (written.error.isNotEmpty())
    {
        bar.flash("could not save " + wanted.trim() + ": " + written.error, 5.0);
        return;
    }
    name = written.file.getFileNameWithoutExtension();
    writeState();
    bar.flash("saved " + name, 3.0);
    window.repaint();
}

bool PresetControl::loadUserPreset(const lirn::PresetFile& preset)
{
    const auto read = lirn::readPresetFile(preset.file);
    if (read.error.isNotEmpty())
    {
        // The rest stays as it was: a broken file changes nothing.
        bar.flash("preset " + preset.name + " not loaded: " + read.error, 4.0);
        return false;
    }
    const auto& look = read.look;
    canvas.layoutIndex = look.layout;
    tileIds = look.tiles;
    for (size_t i = 0; i < look.settings.size(); ++i)
        (canvas.*lirn::kCanvasSettings[i].field) = look.settings[i];
    name = preset.name;
    setPalette(look.palette);
    sendTiles();
    writeState();
    window.repaint();
    return true;
}

void PresetControl::deleteUserPreset(const lirn::PresetFile& preset)
{
    if (preset.file.existsAsFile() && ! preset.file.deleteFile())
    {
        bar.flash("could not delete " + preset.name, 4.0);
        return;
    }
    if (name == preset.name)
    {
        name = "custom";
        writeState();
    }
    bar.flash("deleted " + preset.name, 3.0);
    window.repaint();
}

void PresetControl::stepPreset(int direction)
{
    juce::StringArray names;
    for (const auto& preset : lirn::kPresets)
        names.add(preset.name);
    const auto users = userPresets();
    for (const auto& user : users)
        names.add(user.name);

    const int n = names.size();
    const int j = names.indexOf(name);
    int k = j >= 0 ? (direction + j + n) % n : (direction > 0 ? 0 : n - 1);
    // A user preset that does not load is stepped over, so a broken file never stops the keys;
    // the factory presets always load, so the walk ends within one round.
    juce::StringArray skipped;
    while (k >= lirn::kNumPresets &&
           ! loadUserPreset(users[static_cast<size_t>(k - lirn::kNumPresets)]))
    {
        skipped.add(bar.flashText());
        k = (k + direction + n) % n;
    }
    if (k < lirn::kNumPresets)
        applyPreset(k);
    const auto position = juce::String(k + 1) + " / " + juce::String(n);
    if (skipped.isEmpty())
        bar.flash(position, 1.5);
    else
        bar.flash(position + ", " + skipped.joinIntoString(", "), 4.0);
}
