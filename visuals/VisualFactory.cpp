/*
 * Turns a content id into a new visual: ids that isVisualId rejects give null, and ids at or past
 * kNumVisuals become the flare id before the switch.
 */
#include "VisualFactory.h"

#include "ContentFactory.h"
#include "MeterVisuals.h"

namespace lirn
{
namespace
{
constexpr int kFlareId = 1;
} // namespace

std::unique_ptr<Content> createVisual(int id)
{
    if (! isVisualId(id))
        return nullptr;
    // For example, id 50 is handled as id 1.
    if (id >= kNumVisuals)
        id = kFlareId;
    switch (id)
    {
        case 36: return std::make_unique<V_Horizon>();
        case 37: return std::make_unique<V_Target>();
        case 38: return std::make_unique<V_Trail>();
        case 39: return std::make_unique<V_River>();
        case 40: return std::make_unique<V_Breath>();
        case 41: return std::make_unique<V_Headroom>();
        default: return nullptr; // not built yet
    }
}

} // namespace lirn
