#pragma once

#include "ContentRegistry.h"

namespace lirn
{

constexpr int kNumVisuals = 42;
/** What a non-negative id that no content has shows. */
constexpr int kFlareId = 1;

/** The visuals, content ids 0..41: adding a visual is its class and its row's factory. */
extern const ContentRow kVisualRows[kNumVisuals];

inline ContentFamily visualFamily()
{
    return { kVisualRows, kNumVisuals };
}

} // namespace lirn
