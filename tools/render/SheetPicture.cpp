/*
 * Lays out and paints a contact sheet. sheetGrid fixes the label, gap and still sizes from the
 * still's width. It then tries every column count from one to the number of stills and keeps the
 * one whose sheet is nearest 16:10, with placeGrid deriving rows and sheet size for each try.
 * paintSheet fills the background, writes the header and draws each still with its label at the
 * grid's rectangles.
 */
#include "SheetPicture.h"

#include <algorithm>
#include <cmath>

namespace lirn::render
{
namespace
{
constexpr double kAspect = 16.0 / 10.0;
// A label strip is a part of a still's width and the header a part of the sheet's, within ranges
// that stay legible.
constexpr double kLabelPart = 0.09, kHeaderPart = 0.016;
constexpr int kMinLabel = 14, kMaxLabel = 40, kMinHeader = 20, kMaxHeader = 96;
constexpr float kTextPart = 0.6f;
const juce::Colour kBackground(0xff101014), kLabelText(0xffd8d8e0), kHeaderText(0xffffffff);

// A strip as a share of a width, clamped: a still 360 wide gets a label of 32 (32.4 rounded), and
// a still 100 wide gets the least, 14.
int stripHeight(int width, double part, int least, int most)
{
    return std::clamp(static_cast<int>(std::lround(width * part)), least, most);
}

void placeGrid(SheetGrid& g, int columns)
{
    g.columns = columns;
    // Rows are rounded up: 12 stills in 5 columns take 3 rows.
    g.rows = (g.count + columns - 1) / columns;
    g.width = columns * g.stillW + (columns + 1) * g.gap;
    g.headerH = stripHeight(g.width, kHeaderPart, kMinHeader, kMaxHeader);
    // There is a gap under each row and none above the first, so the first row sits directly under
    // the header.
    g.height = g.headerH + g.rows * (g.stillH + g.labelH) + g.rows * g.gap;
}
} // namespace

juce::Rectangle<int> SheetGrid::still(int i) const
{
    const int column = i % columns, row = i / columns;
    return { gap + column * (stillW + gap), headerH + row * (stillH + labelH + gap), stillW,
             stillH };
}

juce::Rectangle<int> SheetGrid::label(int i) const
{
    return still(i).translated(0, stillH).withHeight(labelH);
}

juce::Rectangle<int> SheetGrid::header() const
{
    return { gap, 0, width - 2 * gap, headerH };
}

SheetGrid sheetGrid(int count, int stillW, int stillH)
{
    SheetGrid g;
    g.count = std::max(count, 1);
    g.stillW = stillW;
    g.stillH = stillH;
    g.labelH = stripHeight(stillW, kLabelPart, kMinLabel, kMaxLabel);
    // A still 360 wide gives a gap of 6; the gap is never under 2.
    g.gap = std::max(2, stillW / 60);
    int best = 1;
    double bestMiss = 1e9;
    for (int columns = 1; columns <= g.count; ++columns)
    {
        placeGrid(g, columns);
        // The log of the ratio counts twice too wide the same as twice too tall; a tie keeps the
        // fewer columns.
        const double miss = std::abs(std::log(g.width / (kAspect * g.height)));
        if (miss < bestMiss)
        {
            bestMiss = miss;
            best = columns;
        }
    }
    // Placed again, since the loop leaves the grid at its last try.
    placeGrid(g, best);
    return g;
}

juce::Image paintSheet(const SheetGrid& grid, const juce::Array<juce::Image>& stills,
                       const juce::StringArray& labels, const juce::String& header)
{
    juce::Image sheet(juce::Image::RGB, grid.width, grid.height, false);
    juce::Graphics g(sheet);
    g.fillAll(kBackground);

    g.setColour(kHeaderText);
    g.setFont(juce::Font(grid.headerH * kTextPart, juce::Font::bold));
    g.drawFittedText(header, grid.header(), juce::Justification::centredLeft, 1, 0.5f);

    g.setFont(juce::Font(grid.labelH * kTextPart, juce::Font::bold));
    for (int i = 0; i < stills.size(); ++i)
    {
        // Each image is drawn at its cell's corner at its own size, not scaled to the cell.
        g.drawImageAt(stills[i], grid.still(i).getX(), grid.still(i).getY());
        g.setColour(kLabelText);
        g.drawFittedText(labels[i], grid.label(i).reduced(2, 0), juce::Justification::centred, 1,
                         0.6f);
    }
    return sheet;
}

} // namespace lirn::render
