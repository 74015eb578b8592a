/*
 * True only in the stand-alone application, with the output hook set and reporting no output.
 */
#include "OutputDevice.h"

namespace lirn
{

bool (*standaloneHasOutput)() = nullptr;

bool outputMissing(const LirnProcessor& processor)
{
    return processor.isStandalone() && standaloneHasOutput != nullptr && ! standaloneHasOutput();
}

} // namespace lirn
