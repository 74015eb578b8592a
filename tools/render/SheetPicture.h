#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lirn::render
{

/** Where a contact sheet puts its stills: a header strip on top, then a grid of cells, each a
    still with its label strip under it, with gaps between. The number of columns makes the
    sheet nearest to 16:10, so it reads on a screen. */
struct SheetGrid
{
    int count = 0, columns = 1, rows = 1;
    int stillW = 0, stillH = 0, labelH = 0, headerH = 0, gap = 0;
    int width = 0, height = 0;

    juce::Rectangle<int> still(int i) const;
    juce::Rectangle<int> label(int i) const;
    juce::Rectangle<int> header() const;
};

SheetGrid sheetGrid(int count, int stillW, int stillH);

/** The sheet with `stills` in the grid's cells, each labelled, under a header line. */
juce::Image paintSheet(const SheetGrid& grid, const juce::Array<juce::Image>& stills,
                       const juce::StringArray& labels, const juce::String& header);

} // namespace lirn::render
