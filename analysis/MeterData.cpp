#include "MeterData.h"

namespace lirn
{

void MeterData::reset()
{
    // A fresh record frees the value lists and reserves the history again.
    const uint32_t seen = resetsSeen, before = resetsBeforeRequest;
    const bool awaiting = awaitingReset;
    *this = MeterData();
    resetsSeen = seen;
    awaitingReset = awaiting;
    resetsBeforeRequest = before;
}

} // namespace lirn
