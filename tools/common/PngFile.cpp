#include "PngFile.h"

#include "OutputFile.h"

namespace lirn::tools
{

bool writePngFile(const juce::Image& image, const juce::File& file, juce::String& error)
{
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream(image, png))
    {
        error = "cannot encode the picture";
        return false;
    }
    return replaceFile(file, png.getData(), png.getDataSize(), error);
}

} // namespace lirn::tools
