#pragma once

#include "OutsideText.h"
#include "Processor.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Comma-separated decimal integers; a token that is not a number reads as 0. */
std::vector<int> parseIdList(const juce::String& text);

/** LIRN_FILM_LOOK, "template|title|artist|artwork|mark|opacity", over a film look, for scripted
    films; missing fields are empty, and the opacity stays unless given. */
void applyFilmLookEnv(LirnProcessor::FilmLook& look);
