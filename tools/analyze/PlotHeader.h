#pragma once

#include "LoudnessPlot.h"
#include "PlotPainter.h"

namespace lirn::analyze
{

/** The report's header from `m` to `right`: the title and the target on the first line, the
    headline figures in cells below (two rows of four when one row of eight does not fit).
    Returns the y below it. */
float drawHeader(Painter& p, const PlotRequest& r, float m, float right);

/** A legend row ending at `right`: each key a short stroke, dash or swatch and its name. */
void drawLegend(Painter& p, float right, float y);

} // namespace lirn::analyze
