#pragma once

#include "Canvas.h"

#include <memory>
#include <vector>

namespace lirn::tools
{

/** A canvas of every content that reads `source` and shows `tiles` in `layout` with `palette`,
    without the bar: the tiles take the whole picture. */
std::unique_ptr<Canvas> makeHeadlessCanvas(AnalysisSource source, const std::vector<int>& tiles,
                                           int layout, int palette);

} // namespace lirn::tools
