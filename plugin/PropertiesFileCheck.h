#pragma once

#include <juce_core/juce_core.h>

namespace lirn
{

/** The largest properties file that is read; ours hold a few kilobytes. */
constexpr juce::int64 kPropertiesMaxBytes = 1024 * 1024;
/** Elements nested deeper than this are not parsed (the parser recurses once per level). */
constexpr int kPropertiesMaxDepth = 16;

/** Why a properties file must not be handed to juce::PropertiesFile, which reads it in its
    constructor: not a regular file (a FIFO would block the read), larger than
    kPropertiesMaxBytes, not UTF-8, not an XML document with a `PROPERTIES` element, nested too
    deeply, or holding a document type declaration (the parser resolves external entities and
    recurses on some internal ones). Empty when the file is fine or does not exist. */
juce::String propertiesFileProblem(const juce::File& file);

/** What checking a properties file before it is read came to. */
struct PropertiesCheck
{
    /** The file to read: the one checked, or no file at all when a bad one could not be moved
        out of the way (the settings then live in memory only). */
    juce::File file;
    /** One line for the user when the file was bad; empty otherwise. */
    juce::String note;
};

/** Checks the file and moves a bad one aside, beside it as NAME.bad-YYYYMMDD-HHMMSS, so it is
    kept and the program starts on defaults. */
PropertiesCheck keepAsideIfUnreadable(const juce::File& file);

} // namespace lirn
