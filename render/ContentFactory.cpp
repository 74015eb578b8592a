#include "ContentFactory.h"
#include "MeterFactory.h"
#include "VisualFactory.h"

namespace lirn
{

std::unique_ptr<Content> createContent(int id)
{
    // A negative id leaves the tile empty; so does an id whose class is not built yet.
    if (isMeterId(id))
        return createMeter(id);
    if (isVisualId(id))
        return createVisual(id);
    return nullptr;
}

} // namespace lirn
