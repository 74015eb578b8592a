#pragma once

#include "ContentRegistry.h"

namespace lirn
{

constexpr int kFirstMeterId = 100;
constexpr int kNumMeters = 14;

/** The meters, content ids 100..113: adding a meter is its class and its row's factory. */
extern const ContentRow kMeterRows[kNumMeters];

inline ContentFamily meterFamily()
{
    return { kMeterRows, kNumMeters };
}

} // namespace lirn
