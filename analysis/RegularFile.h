#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <string>

namespace lirn
{

/** Opens `file` for reading only when it is a regular file of at most `maxBytes` bytes, without
    ever blocking: a FIFO or a device is refused, never opened for a read that waits. Null with
    `error` set to a one-line reason ("no such file", "is a directory", "not a regular file",
    "permission denied", "too large (at most N MB)" or the system's words). The stream seeks. */
std::unique_ptr<juce::InputStream> openRegularFile(const juce::File& file, juce::int64 maxBytes,
                                                   juce::String& error);

/** The whole of such a file, for text that is parsed whole. */
bool readRegularFile(const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes,
                     juce::String& error);

/** A new empty file beside `path` with a hidden name of the pattern ".NAME.XXXXXX", created
    exclusively and open for writing (mode 0600): its descriptor and name, or -1 with errno set
    when the folder does not take it. Hidden files of the same pattern that a killed run left,
    unchanged for a minute before this process started, are removed first. */
int createHiddenBeside(const std::string& path, std::string& temporary);

/** Writes all `size` bytes to descriptor `fd`, carrying on through interrupted writes; false
    when the system refuses a write. */
bool writeAll(int fd, const void* data, size_t size);

} // namespace lirn
