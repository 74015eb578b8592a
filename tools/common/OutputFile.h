#pragma once

#include <juce_core/juce_core.h>

namespace lirn::tools
{

/** Why `file` cannot be replaced by a new file, or empty when it can: the output rules every
    command shares (OutputTarget.h), with `input` the file the picture is made from, if any. */
juce::String whyNotReplaceable(const juce::File& file, const juce::String& input = {});

/** Replaces `file` (or the file a link there names) by `size` bytes: they go to a temporary
    file beside it, which is renamed over it only once every byte is written and the file
    closed. On any failure `file` is untouched and `error` holds one line. */
bool replaceFile(const juce::File& file, const void* data, size_t size, juce::String& error);

} // namespace lirn::tools
