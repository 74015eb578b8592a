/*
 * Builds the one registry of visual and meter contents on first use.
 */
#include "Contents.h"

#include "MeterRegistry.h"
#include "VisualRegistry.h"

namespace lirn
{

const ContentRegistry& allContents()
{
    static const ContentRegistry registry { visualFamily(), meterFamily(), kFlareId };
    return registry;
}

} // namespace lirn
