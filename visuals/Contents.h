#pragma once

#include "ContentRegistry.h"

#include <memory>

namespace lirn
{

/** Every content of the product, visuals and meters, as the app and the tools hand it to the
    canvas. */
const ContentRegistry& allContents();

/** The content for an id in its initial state, as a tile of the canvas would make it. */
inline std::unique_ptr<Content> createContent(int id)
{
    return allContents().create(id);
}

} // namespace lirn
