#pragma once

#include "Canvas.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace lirn
{

/** The look as the state tree keeps it: the canvas's choices, the preset's name and the tiles. */
struct StoredLook
{
    juce::String presetName;
    std::vector<int> tiles;
};

/** Writes the canvas's choices, the name and the tiles into a state tree. */
void writeLook(juce::ValueTree& state, const Canvas& canvas, const StoredLook& look);

/** Reads a state tree's look: the canvas's choices go to the canvas, every value clamped, and
    the name and tiles are returned. False, with nothing changed, for a new instance's tree. */
bool readLook(const juce::ValueTree& state, Canvas& canvas, StoredLook& look);

} // namespace lirn
