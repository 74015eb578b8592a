/*
 * Resolves ids to rows, meters before visuals, with unknown non-negative ids drawn by the fallback
 * visual. create builds a content through the row's factory.
 */
#include "ContentRegistry.h"

namespace lirn
{

const ContentRow* ContentFamily::find(int id) const
{
    for (const auto& row : *this)
        if (row.id == id)
            return &row;
    return nullptr;
}

const ContentRow* ContentRegistry::find(int id) const
{
    if (id < 0)
        return nullptr;
    if (const auto* row = meters.find(id))
        return row;
    if (const auto* row = visuals.find(id))
        return row;
    // An id of neither family gets the fallback visual's row, which is null if that id is not
    // among the visuals either.
    return visuals.find(fallbackId);
}

std::unique_ptr<Content> ContentRegistry::create(int id) const
{
    const auto* row = find(id);
    return row != nullptr && row->make != nullptr ? row->make() : nullptr;
}

} // namespace lirn
