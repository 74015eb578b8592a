#pragma once

#include "RenderOptions.h"

namespace lirn::render
{

/** How many parts side by side make the film of `o`: --jobs when given, otherwise one per core
    once the film is long enough to repay starting them; never more than the film has runs. */
int chooseJobs(const Options& o);

/** Makes the film of `o` as `jobs` parts, each rendered by a process of this program with
    --part, side by side, and joins them into --out with one progress line for the whole. The
    parts live in a hidden folder beside the film that goes with the run: at its end, when a
    part fails, and on an ending signal, which also ends every part. Returns the exit status. */
int renderInParts(const Options& o, int jobs);

/** In a part started by renderInParts: tells it the renderer, then the frames filmed, as lines
    on standard output. Silent in any other run. */
class PartReport
{
public:
    PartReport(const Options& o, const juce::String& renderer);
    void show(int framesRun);

private:
    bool on;
    int first;
    double lastShown = 0.0;
};

} // namespace lirn::render
