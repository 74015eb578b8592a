#pragma once

#include "FileAnalysis.h"

#include <vector>

namespace lirn
{

/** The figures of a programme of several items measured as one: integrated loudness and loudness
    range over the 100 ms blocks of every item together (gated as one programme, not an average
    of the items' figures), the highest true peak, sample peak and loudness maxima, the summed
    counts and duration. Items that are not ok are left out; sample rate and channels stay 0. */
FileAnalysis albumOf(const std::vector<const FileAnalysis*>& items);

} // namespace lirn
