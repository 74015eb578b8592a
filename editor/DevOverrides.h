#pragma once

#include "OutsideText.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Comma-separated decimal integers; a token that is not a number reads as 0. */
std::vector<int> parseIdList(const juce::String& text);
