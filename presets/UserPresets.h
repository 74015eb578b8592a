#pragma once

#include "CanvasSettings.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace lirn
{

/** A user preset as its folder lists it: the file and the name it shows (the file's stem). */
struct PresetFile
{
    juce::String name;
    juce::File file;
};

/** What a user preset holds: layout, palette, tiles and the numeric canvas settings in the order
    of kCanvasSettings. Not the film look, the loudness target or the auto-cycle period. */
struct PresetLook
{
    int layout = 0;
    int palette = 0;
    std::vector<int> tiles;
    std::array<float, kNumCanvasSettings> settings {};
};

/** $XDG_DATA_HOME (or ~/.local/share)/Quenmoor/LIRN/presets, created when missing. */
juce::File userPresetFolder();

/** The "*.json" files directly in the folder, sorted by name ignoring case. */
std::vector<PresetFile> listPresetFiles(const juce::File& folder);

/** The file's JSON object: "layout", "palette", "tiles", then the settings by their keys. */
juce::String presetJson(const PresetLook& look);

/** A preset from a parsed file: missing or mistyped members take their defaults, numbers are
    clamped to their ranges, the tiles are cut or filled up with 1 to the layout's count. */
PresetLook presetFromJson(const juce::var& object);

/** Reads a preset file; error is a short reason when it is not a readable JSON object. */
struct PresetRead
{
    PresetLook look;
    juce::String error;
};
PresetRead readPresetFile(const juce::File& file);

/** Why a preset cannot be saved under name, or empty when it can: nothing usable once the
    characters a file name cannot hold are dropped, a leading dot or ~ (the file would be hidden,
    or written outside the folder, and never listed), or a file name longer than the system
    takes. */
juce::String presetNameRefusal(const juce::String& name);

/** The file a preset saved under name goes to, whether or not it exists yet. */
juce::File presetFileOf(const juce::File& folder, const juce::String& name);

/** Writes the preset under the legal file name of name, through a temporary file renamed over
    the old one, so a failed write never leaves a truncated preset. A name presetNameRefusal
    refuses is not written. file is empty on failure. */
struct PresetWrite
{
    juce::File file;
    juce::String error;
};
PresetWrite writePresetFile(const juce::File& folder, const juce::String& name,
                            const PresetLook& look);

} // namespace lirn
