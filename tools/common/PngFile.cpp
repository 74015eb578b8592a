#include "PngFile.h"

#include "EndingSignals.h"
#include "OutputFile.h"

namespace lirn::tools
{

bool writePngFile(const juce::Image& image, const juce::File& file, juce::String& error)
{
    // Every picture of every tool: no hidden partial PNG outlives a signal.
    const HeldEndingSignals held;
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream(image, png))
    {
        error = "cannot encode the picture";
        return false;
    }
    return replaceFile(file, png.getData(), png.getDataSize(), error);
}

} // namespace lirn::tools
