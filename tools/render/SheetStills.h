#pragma once

#include "AnalysisSource.h"
#include "HeadlessRenderer.h"
#include "OfflineJob.h"
#include "RenderOptions.h"
#include "SheetPlan.h"

#include <vector>

namespace lirn::render
{

/** A still, or why there is none: the exit status and one line. */
struct StillResult
{
    juce::Image image;
    int status = 0;
    juce::String error;
};

/** Renders a sheet's stills on one headless renderer of the stills' size. Each still has a canvas
    and an analysis of its own, fed as a film feeds them: the second before is analysed in one
    piece, then a lead-in second is drawn frame by frame up to the still's moment, so trails,
    particles and smoothed bands stand as they would in a film running there. */
class SheetStills
{
public:
    SheetStills(const Options& options, HeadlessRenderer& renderer);

    StillResult render(const SheetStill& still);

private:
    /** The audio around a moment, kept for the next still at the same moment. */
    bool load(double at, juce::String& error);
    void feed(Analyzer& analyzer, int n);
    void setTransport(HostReadings& host, double seconds) const;

    const Options& options;
    HeadlessRenderer& renderer;
    OfflineJob job;
    double jobStart = 0.0, loadedAt = -1.0;
    std::vector<float> L, R;
};

} // namespace lirn::render
