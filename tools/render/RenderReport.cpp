#include "RenderReport.h"

#include <cstdio>

namespace lirn::render
{

int complain(int status, const juce::String& message)
{
    std::fprintf(stderr, "LIRN offline: %s\n", message.toRawUTF8());
    return status;
}

void reportWritten(const juce::String& path)
{
    std::fprintf(stderr, "LIRN offline: wrote %s\n", path.toRawUTF8());
}

} // namespace lirn::render
