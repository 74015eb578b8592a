#include "Processor.h"

// The entry point every plug-in wrapper calls.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LirnProcessor();
}
