#pragma once

#include "Content.h"

#include <memory>

namespace lirn
{

/** The visual of a content id in its initial state: ids 0..41 by kVisualNames, any other
    non-negative id that is not a meter shows the flare; null for negative and meter ids, and
    for visuals whose class is not part of the build. */
std::unique_ptr<Content> createVisual(int id);

} // namespace lirn
