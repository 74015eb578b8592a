#pragma once

#include "Content.h"

#include <memory>

namespace lirn
{

constexpr int kNumVisuals = 42;
constexpr int kFirstMeterId = 100;
constexpr int kNumMeters = 14;
constexpr int kLoudnessMeterId = 102;

inline bool isMeterId(int id)
{
    return id >= kFirstMeterId && id < kFirstMeterId + kNumMeters;
}

/** Visuals are every non-negative id that is not a meter (unknown ids show the flare). */
inline bool isVisualId(int id)
{
    return id >= 0 && ! isMeterId(id);
}

/** The content for an id in its initial state; null for negative ids and for ids whose class
    is not part of the build. */
std::unique_ptr<Content> createContent(int id);

} // namespace lirn
