#pragma once

#include <vector>

namespace lirn
{

/** How much line lies on each patch of a tile, counted before the lines are drawn. Additive
    strokes that crowd one patch (a noisy waveform's zigzag, ridges stacked on one cliff,
    strings lying on each other) would add up to white in a pale palette, so each point keeps
    only the share of its alpha that one covering layer of line shows there. */
class InkMap
{
public:
    /** Empties the map over the tile, for lines `width` pixels wide. */
    void begin(float x, float y, float w, float h, float width);
    /** Counts the ink of a polyline of n points (x, y pairs). */
    void add(const float* pts, int n, bool closed);
    /** Scales the alpha of each point's colour (r, g, b, a) of a polyline of n points by the
        share it keeps. */
    void thin(const float* pts, float* cols, int n, bool closed) const;

private:
    /** Layers of line on one pixel, on average, around (px, py). */
    float coverAt(float px, float py) const;
    /** The most cover along the segment from a to b. */
    float coverAlong(const float* a, const float* b) const;
    void addSegment(float ax, float ay, float bx, float by);

    float x0 = 0, y0 = 0, cell = 1, perCell = 1, inkWidth = 1;
    int across = 0, down = 0;
    std::vector<float> ink; // pixels of line per cell, row by row
};

} // namespace lirn
