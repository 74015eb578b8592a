#pragma once

#include <juce_core/juce_core.h>

namespace lirn::still
{

/** Why `file` cannot be replaced by a new file, or empty when it can: it must be a regular file
    that may be written, or absent, in a folder that may be written. Symbolic links are followed. */
juce::String whyNotReplaceable(const juce::File& file);

/** Replaces `file` by `size` bytes: they go to a temporary file beside it, which is renamed over
    it only once every byte is written and the file closed. On any failure `file` is untouched
    and `error` holds one line. */
bool replaceFile(const juce::File& file, const void* data, size_t size, juce::String& error);

} // namespace lirn::still
