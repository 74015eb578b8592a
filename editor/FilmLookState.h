#pragma once

#include "Processor.h"

#include <juce_data_structures/juce_data_structures.h>

namespace lirn
{

/** Whether a state tree has ever stored a film look: any of its keys. */
bool hasFilmLook(const juce::ValueTree& state);
/** A state tree's film look, every value clamped; missing keys give the defaults. */
LirnProcessor::FilmLook readFilmLook(const juce::ValueTree& state);
void writeFilmLook(juce::ValueTree& state, const LirnProcessor::FilmLook& look);

} // namespace lirn
