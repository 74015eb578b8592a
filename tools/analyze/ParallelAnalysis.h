#pragma once

#include "FileAnalysis.h"

#include <functional>
#include <vector>

namespace lirn::analyze
{

/** Measures `files` on `workers` threads, each taking the next file no other has taken, and hands
    each result to `deliver` on the calling thread in the order of the files, as soon as it and
    every file before it are done; when `deliver` says false, no further file is started and no
    further result delivered. While it waits, `tick` hears about ten times a second how many
    files are done and how many seconds of audio have been measured. */
void analyseInOrder(const std::vector<juce::File>& files, int workers,
                    const std::function<bool(size_t index, FileAnalysis& result)>& deliver,
                    const std::function<void(size_t done, double seconds)>& tick);

} // namespace lirn::analyze
