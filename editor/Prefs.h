#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The preferences shared by every instance on this computer, created on first use. */
juce::PropertiesFile& lirnPrefs();
