#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The preferences file shared by every instance on this computer. Held through a
    juce::SharedResourcePointer, so it is saved and freed when the last editor closes, while
    JUCE is still alive, never by a static destructor after a host has unloaded the plug-in. */
class LirnPrefs
{
public:
    LirnPrefs();

    juce::PropertiesFile file;
};
