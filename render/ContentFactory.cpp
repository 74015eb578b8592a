#include "ContentFactory.h"

namespace lirn
{

std::unique_ptr<Content> createContent(int id)
{
    if (id < 0)
        return nullptr;
    // Visual and meter classes are added here as they are built; until then a tile whose
    // class is missing stays empty rather than showing something else.
    return nullptr;
}

} // namespace lirn
