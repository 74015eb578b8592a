// User presets: one JSON file per preset, listed afresh whenever a menu or a step needs them.
#include "Editor.h"
#include "NamePanel.h"

// The folder comes from lirn::userPresetFolder each time; nothing is cached.
juce::File LirnEditor::presetDir() const
{
    return lirn::userPresetFolder();
}

std::vector<lirn::PresetFile> LirnEditor::userPresets() const
{
    // Listed afresh on every call, so files added or removed outside the app show up.
    return lirn::listPresetFiles(presetDir());
}

void LirnEditor::savePresetAs()
{
    auto panel = std::make_unique<NamePanel>(presetDir());
    juce::Component::SafePointer<LirnEditor> safe(this);
    // The name panel can finish after the editor has gone; the SafePointer makes that a no-op.
    panel->onDone = [safe](const juce::String& name)
    {
        if (safe != nullptr)
            safe->saveUserPreset(name);
    };
    showPanel(std::move(panel), presetButton);
}

void LirnEditor::saveUserPreset(const juce::String& name)
{
    lirn::PresetLook look;
    look.layout = canvas.layoutIndex.load();
    look.palette = canvas.paletteIndex.load();
    look.tiles = tiles;
    // look.settings is indexed in kCanvasSettings's order, so entry i holds the field of
    // kCanvasSettings[i].
    for (size_t i = 0; i < look.settings.size(); ++i)
        look.settings[i] = (canvas.*lirn::kCanvasSettings[i].field).load();

    const auto written = lirn::writePresetFile(presetDir(), name, look);
    // On failure the current preset name and state stay as they were.
    if (written.error.isNotEmpty())
    {
        setFlash("could not save " + name.trim() + ": " + written.error, 5.0);
        return;
    }
    // The name is taken from the written file without its extension, so the label matches what the
    // preset list will show.
    presetName = written.file.getFileNameWithoutExtension();
    writeState();
    setFlash("saved " + presetName, 3.0);
    repaint();
}

bool LirnEditor::loadUserPreset(const lirn::PresetFile& preset)
{
    const auto read = lirn::readPresetFile(preset.file);
    if (read.error.isNotEmpty())
    {
        // The rest stays as it was: a broken file changes nothing.
        setFlash("preset " + preset.name + " not loaded: " + read.error, 4.0);
        return false;
    }
    const auto& look = read.look;
    canvas.layoutIndex = look.layout;
    tiles = look.tiles;
    // Settings are applied by the same index order they were saved in.
    for (size_t i = 0; i < look.settings.size(); ++i)
        (canvas.*lirn::kCanvasSettings[i].field) = look.settings[i];
    presetName = preset.name;
    // Palette and tiles are applied after presetName is set, and the state is written last so it
    // holds the whole loaded look.
    setPalette(look.palette);
    sendTiles();
    writeState();
    repaint();
    return true;
}

void LirnEditor::deleteUserPreset(const lirn::PresetFile& preset)
{
    // A file that no longer exists counts as deleted; only a failed delete of an existing file
    // stops here.
    if (preset.file.existsAsFile() && ! preset.file.deleteFile())
    {
        setFlash("could not delete " + preset.name, 4.0);
        return;
    }
    // Deleting the preset in use drops the label back to "custom" and saves that.
    if (presetName == preset.name)
    {
        presetName = "custom";
        writeState();
    }
    setFlash("deleted " + preset.name, 3.0);
    repaint();
}
