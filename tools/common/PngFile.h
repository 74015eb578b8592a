#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lirn::tools
{

/** Encodes `image` as PNG and replaces `file` with it as replaceFile does: on any failure the
    file is untouched and `error` holds one line. An ending signal meanwhile waits until the
    temporary file is renamed or removed (HeldEndingSignals). */
bool writePngFile(const juce::Image& image, const juce::File& file, juce::String& error);

} // namespace lirn::tools
