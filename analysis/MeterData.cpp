#include "MeterData.h"

namespace lirn
{

void MeterData::reset()
{
    // A fresh record frees the value lists and reserves the history again.
    *this = MeterData();
}

} // namespace lirn
