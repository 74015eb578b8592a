/*
 * Holds the table of twenty tile layouts, each a list of rectangles given as fractions of a unit
 * area. Three helpers work with it: one clamps an index into the table, one picks a default layout
 * from a tile count, and one scales a tile's fractions into a pixel area. A caller picks a layout
 * by a clamped index and places each of its count tiles with placeTile.
 */
#include "Layouts.h"

#include <algorithm>

namespace lirn
{
namespace
{
// Tiles in thirds start at 0, kThird and kTwoThirds and are each kThird wide, so neighbouring
// edges come from the same constants.
constexpr float kThird = 1.0f / 3.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;
} // namespace

// Each entry is a name, its tile count and that many rectangles as x, y, width and height; the
// rest of the nine are zero-initialised. In each layout the tiles fill the unit area, as in "wide
// + narrow", where 0.68 + 0.32 spans the width.
const Layout kLayouts[kNumLayouts] = {
    { "single", 1, { { 0, 0, 1, 1 } } },
    { "two columns", 2, { { 0, 0, 0.5f, 1 }, { 0.5f, 0, 0.5f, 1 } } },
    { "two rows", 2, { { 0, 0, 1, 0.5f }, { 0, 0.5f, 1, 0.5f } } },
    { "wide + narrow", 2, { { 0, 0, 0.68f, 1 }, { 0.68f, 0, 0.32f, 1 } } },
    { "tall + short", 2, { { 0, 0, 1, 0.7f }, { 0, 0.7f, 1, 0.3f } } },
    { "one + two",
      3,
      { { 0, 0, 0.62f, 1 }, { 0.62f, 0, 0.38f, 0.5f }, { 0.62f, 0.5f, 0.38f, 0.5f } } },
    { "two + one", 3, { { 0, 0, 0.38f, 0.5f }, { 0, 0.5f, 0.38f, 0.5f }, { 0.38f, 0, 0.62f, 1 } } },
    { "three columns",
      3,
      { { 0, 0, kThird, 1 }, { kThird, 0, kThird, 1 }, { kTwoThirds, 0, kThird, 1 } } },
    { "three rows",
      3,
      { { 0, 0, 1, kThird }, { 0, kThird, 1, kThird }, { 0, kTwoThirds, 1, kThird } } },
    { "2 x 2",
      4,
      { { 0, 0, 0.5f, 0.5f },
        { 0.5f, 0, 0.5f, 0.5f },
        { 0, 0.5f, 0.5f, 0.5f },
        { 0.5f, 0.5f, 0.5f, 0.5f } } },
    { "one + three",
      4,
      { { 0, 0, 0.66f, 1 },
        { 0.66f, 0, 0.34f, kThird },
        { 0.66f, kThird, 0.34f, kThird },
        { 0.66f, kTwoThirds, 0.34f, kThird } } },
    { "one + four",
      5,
      { { 0, 0, 0.6f, 1 },
        { 0.6f, 0, 0.2f, 0.5f },
        { 0.8f, 0, 0.2f, 0.5f },
        { 0.6f, 0.5f, 0.2f, 0.5f },
        { 0.8f, 0.5f, 0.2f, 0.5f } } },
    { "3 x 2",
      6,
      { { 0, 0, kThird, 0.5f },
        { kThird, 0, kThird, 0.5f },
        { kTwoThirds, 0, kThird, 0.5f },
        { 0, 0.5f, kThird, 0.5f },
        { kThird, 0.5f, kThird, 0.5f },
        { kTwoThirds, 0.5f, kThird, 0.5f } } },
    { "2 x 3",
      6,
      { { 0, 0, 0.5f, kThird },
        { 0.5f, 0, 0.5f, kThird },
        { 0, kThird, 0.5f, kThird },
        { 0.5f, kThird, 0.5f, kThird },
        { 0, kTwoThirds, 0.5f, kThird },
        { 0.5f, kTwoThirds, 0.5f, kThird } } },
    { "3 x 3",
      9,
      { { 0, 0, kThird, kThird },
        { kThird, 0, kThird, kThird },
        { kTwoThirds, 0, kThird, kThird },
        { 0, kThird, kThird, kThird },
        { kThird, kThird, kThird, kThird },
        { kTwoThirds, kThird, kThird, kThird },
        { 0, kTwoThirds, kThird, kThird },
        { kThird, kTwoThirds, kThird, kThird },
        { kTwoThirds, kTwoThirds, kThird, kThird } } },
    { "hero + strip",
      4,
      { { 0, 0, 1, 0.74f },
        { 0, 0.74f, kThird, 0.26f },
        { kThird, 0.74f, kThird, 0.26f },
        { kTwoThirds, 0.74f, kThird, 0.26f } } },
    { "strip + hero",
      4,
      { { 0, 0, kThird, 0.26f },
        { kThird, 0, kThird, 0.26f },
        { kTwoThirds, 0, kThird, 0.26f },
        { 0, 0.26f, 1, 0.74f } } },
    { "two + three",
      5,
      { { 0, 0, 0.5f, 0.56f },
        { 0.5f, 0, 0.5f, 0.56f },
        { 0, 0.56f, kThird, 0.44f },
        { kThird, 0.56f, kThird, 0.44f },
        { kTwoThirds, 0.56f, kThird, 0.44f } } },
    { "four columns",
      4,
      { { 0, 0, 0.25f, 1 },
        { 0.25f, 0, 0.25f, 1 },
        { 0.5f, 0, 0.25f, 1 },
        { 0.75f, 0, 0.25f, 1 } } },
    { "wide + column",
      4,
      { { 0, 0, 0.7f, 1 },
        { 0.7f, 0, 0.3f, kThird },
        { 0.7f, kThird, 0.3f, kThird },
        { 0.7f, kTwoThirds, 0.3f, kThird } } },
};

int clampLayoutIndex(int index)
{
    return std::clamp(index, 0, kNumLayouts - 1);
}

int layoutForTileCount(int count)
{
    // Zero and negative counts also get "single". Five tiles take the six-tile "3 x 2", and seven
    // or more take the nine-tile "3 x 3".
    if (count < 2)
        return 0; // "single"
    if (count == 2)
        return 1; // "two columns"
    if (count == 3)
        return 7; // "three columns"
    if (count == 4)
        return 9; // "2 x 2"
    if (count <= 6)
        return 12; // "3 x 2"
    return 14;     // "3 x 3"
}

TileRect placeTile(const Layout& layout, int i, float x, float y, float w, float h)
{
    // i is not checked: it must lie in 0..8, and tiles past count come out all zero. In "two
    // columns", tile 1 placed in (100, 0, 800, 600) gives x 500, y 0, w 400, h 600.
    const TileRect& r = layout.rect[i];
    return { x + r.x * w, y + r.y * h, r.w * w, r.h * h };
}

} // namespace lirn
