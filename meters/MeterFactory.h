#pragma once

#include "Content.h"

#include <memory>

namespace lirn
{

/** The meter for a content id 100..113 in its initial state; null for other ids and for meters
    not built yet. */
std::unique_ptr<Content> createMeter(int id);

} // namespace lirn
