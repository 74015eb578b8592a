/*
 * Holds the factory presets, the mapping from earlier preset names to current ones, and lookups on
 * both. Tile entries not written in an initializer are zero, which the header gives as the rest
 * after the layout's count. presetAlias translates a name once, and findPreset then finds the
 * preset by exact name. fitTiles makes a tile list match a layout's tile count.
 */
#include "PresetTable.h"

#include "Layouts.h"

#include <cstring>

namespace lirn
{

// Content ids: 0..41 visuals, 100 + the meter index for meters.
const Preset kPresets[kNumPresets] = {
    { "control room", 'm', 17, 2, { 6, 4, 100, 102, 104 } },
    { "both worlds", 'm', 13, 3, { 4, 104, 5, 102, 30, 100 } },
    { "session", 'm', 15, 0, { 28, 102, 101, 106 } },
    { "desk", 'm', 5, 2, { 2, 102, 100 } },
    { "bus check", 'm', 10, 8, { 6, 102, 101, 106 } },
    { "producer", 'm', 10, 10, { 2, 104, 102, 100 } },
    { "meter wall", 'm', 14, 7, { 1, 102, 3, 104, 30, 106, 100, 28, 113 } },
    { "reef", 'm', 15, 9, { 6, 100, 106, 102 } },
    { "cinder", 'm', 15, 4, { 16, 104, 113, 100 } },
    { "night shift", 'm', 19, 8, { 22, 113, 106, 101 } },
    { "club", 'm', 5, 11, { 21, 100, 102 } },
    { "dj booth", 'm', 17, 11, { 3, 1, 100, 101, 106 } },
    { "live", 'm', 15, 1, { 7, 100, 109, 113 } },
    { "radio", 'm', 6, 12, { 102, 103, 30 } },
    { "signal", 'm', 12, 3, { 4, 109, 30, 104, 107, 108 } },
    { "stereo room", 'm', 9, 9, { 5, 106, 108, 107 } },
    { "aurora", 'm', 2, 2, { 6, 104 } },
    { "tape", 'm', 4, 12, { 30, 100 } },
    { "satellite desk", 'm', 16, 8, { 113, 101, 106, 10 } },
    { "loud & clear", 'm', 1, 6, { 28, 102 } },
    { "stream check", 'm', 18, 13, { 35, 102, 101, 112 } },
    { "eclipse", 'm', 3, 10, { 33, 102 } },
    { "bare", 'm', 4, 7, { 30, 113 } },
    { "social", 'm', 4, 1, { 28, 113 } },
    { "story", 'm', 8, 1, { 33, 30, 113 } },
    { "always on", 'v', 0, 0, { 1 } },
    { "cinema", 'v', 0, 8, { 6 } },
    { "deep", 'v', 0, 8, { 22 } },
    { "storm", 'v', 0, 2, { 11 } },
    { "drift", 'v', 0, 10, { 17 } },
    { "bloom", 'v', 1, 0, { 19, 29 } },
    { "motion", 'v', 9, 1, { 9, 10, 7, 17 } },
    { "midnight", 'v', 9, 8, { 22, 12, 7, 35 } },
    { "ink", 'v', 9, 7, { 2, 27, 32, 30 } },
    { "pulsar", 'v', 5, 6, { 21, 1, 28 } },
    { "observatory", 'v', 11, 2, { 24, 25, 10, 13, 29 } },
    { "wire", 'v', 14, 7, { 6, 14, 26, 15, 31, 9, 12, 7, 35 } },
    { "patchwork", 'v', 14, 0, { 0, 3, 12, 6, 1, 9, 11, 35, 28 } },
    { "garden", 'v', 12, 3, { 19, 29, 23, 16, 34, 20 } },
    { "prism", 'v', 18, 13, { 31, 9, 25, 26 } },
    { "atlas", 'x', 9, 0, { 102, 104, 106, 101 } },
    { "tracking", 'x', 12, 7, { 104, 102, 100, 106, 103, 110 } },
    { "on air", 'x', 9, 12, { 102, 103, 101, 111 } },
    { "workbench", 'x', 12, 9, { 105, 104, 108, 107, 109, 112 } },
    { "inspector", 'x', 6, 2, { 100, 101, 104 } },
    { "mastering", 'x', 19, 12, { 104, 102, 101, 112 } },
};

// No current name here is also an earlier name, so a single translation always reaches the end.
// Every current name is a name in kPresets.
const PresetAlias kPresetAliases[kNumPresetAliases] = {
    { "mixed", "both worlds" },      { "console", "desk" },
    { "master bus", "bus check" },   { "ember", "cinder" },
    { "spectral", "aurora" },        { "minimal", "bare" },
    { "forever", "always on" },      { "kinetics", "motion" },
    { "mosaic", "patchwork" },       { "studio", "tracking" },
    { "broadcast", "on air" },       { "lab", "workbench" },
    { "analyst", "inspector" },      { "orbit desk", "satellite desk" },
    { "stereo lab", "stereo room" },
};

// A linear, case-sensitive search. An unmatched name returns the caller's own pointer, not a copy.
const char* presetAlias(const char* name)
{
    for (const auto& alias : kPresetAliases)
        if (std::strcmp(alias.oldName, name) == 0)
            return alias.newName;
    return name;
}

juce::String presetAlias(const juce::String& name)
{
    // The name goes through UTF-8 both ways; an unmatched name comes back as an equal string.
    return juce::String::fromUTF8(presetAlias(name.toRawUTF8()));
}

int findPreset(const char* name)
{
    // The match is exact and case-sensitive: "Desk" gives -1, even though "desk" exists.
    for (int i = 0; i < kNumPresets; ++i)
        if (std::strcmp(kPresets[i].name, name) == 0)
            return i;
    return -1;
}

std::vector<int> fitTiles(std::vector<int> tiles, int layout)
{
    // The layout index goes through clampLayoutIndex before it indexes kLayouts. For a layout of
    // five tiles, {6, 4} becomes {6, 4, 1, 1, 1}, and a longer list is cut to its first five
    // entries.
    tiles.resize(static_cast<size_t>(kLayouts[clampLayoutIndex(layout)].count), 1);
    return tiles;
}

} // namespace lirn
