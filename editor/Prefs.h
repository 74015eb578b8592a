#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The preferences file shared by every instance on this computer. Held through a
    juce::SharedResourcePointer, so it is saved and freed when the last editor closes, while
    JUCE is still alive, never by a static destructor after a host has unloaded the plug-in. */
class LirnPrefs
{
public:
    LirnPrefs();

    /** Why the file found at start was kept aside, for the first editor to say; else empty. */
    juce::String setAsideNote;
    juce::PropertiesFile file;
};
