#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The value of an environment variable, or nothing when it is not set. */
std::optional<juce::String> environmentText(const char* name);

/** Comma-separated decimal integers; a token that is not a number reads as 0. */
std::vector<int> parseIdList(const juce::String& text);
