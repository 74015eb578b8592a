#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace lirn
{

/** A factory preset: a layout, the content of its tiles (the layout's count first, the rest 0)
    and a palette. group: 'm' visuals and meters, 'v' visuals only, 'x' meters only. */
struct Preset
{
    const char* name;
    char group;
    int layout;
    int palette;
    int tiles[9];
};

constexpr int kNumPresets = 46;
extern const Preset kPresets[kNumPresets];

/** An earlier name of a preset and its current one. */
struct PresetAlias
{
    const char* oldName;
    const char* newName;
};

constexpr int kNumPresetAliases = 15;
extern const PresetAlias kPresetAliases[kNumPresetAliases];

/** The current name for a name of an earlier version (matched exactly), else the name itself. */
const char* presetAlias(const char* name);

juce::String presetAlias(const juce::String& name);

/** The index of the factory preset of this name, or -1. */
int findPreset(const char* name);

/** A tile list cut to the layout's count or filled up with 1 (flare). */
std::vector<int> fitTiles(std::vector<int> tiles, int layout);

} // namespace lirn
