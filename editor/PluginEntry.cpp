#include "Editor.h"
#include "Processor.h"

namespace
{
juce::AudioProcessorEditor* makeEditor(LirnProcessor& processor)
{
    return new LirnEditor(processor);
}
} // namespace

// The entry point every plug-in wrapper calls.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LirnProcessor(makeEditor);
}
