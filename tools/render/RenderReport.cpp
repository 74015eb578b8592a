/*
 * Writes the tool's one-line messages to standard error, prefixed and passed through printable;
 * complain returns the status it was given.
 */
#include "RenderReport.h"

#include "OutsideText.h"

#include <cstdio>

namespace lirn::render
{

int complain(int status, const juce::String& message)
{
    std::fprintf(stderr, "LIRN offline: %s\n", lirn::printable(message).toRawUTF8());
    return status;
}

void reportWritten(const juce::String& path)
{
    std::fprintf(stderr, "LIRN offline: wrote %s\n", lirn::printable(path).toRawUTF8());
}

} // namespace lirn::render
