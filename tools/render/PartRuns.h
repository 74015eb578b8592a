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

/** In a run started by another process with LIRN_PART_REPORT set (a part started by
    renderInParts, or the app filming a song): tells it the frames to film ("frames N") and the
    renderer ("renderer NAME"), then the frames filmed so far ("filmed N"), as lines on standard
    output. A run made in parts reports the sum of its parts. Silent in any other run. */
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
