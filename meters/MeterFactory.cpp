/*
 * Maps a content id to a new meter in its initial state: ids 100 to 103 each get their own meter
 * class, and any other id gets null.
 */
#include "MeterFactory.h"

#include "LevelMeters.h"
#include "LoudnessMeters.h"

namespace lirn
{

std::unique_ptr<Content> createMeter(int id)
{
    switch (id)
    {
        case 100: return std::make_unique<M_Level>();
        case 101: return std::make_unique<M_TruePeak>();
        case 102: return std::make_unique<M_Loudness>();
        case 103: return std::make_unique<M_LoudHist>();
        default: return nullptr;
    }
}

} // namespace lirn
