#pragma once

namespace lirn
{

/** A rectangle as fractions of an area (or, once placed, in pixels). */
struct TileRect
{
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
};

/** A way of cutting the canvas area into up to nine tiles; entries past count are zero. */
struct Layout
{
    const char* name;
    int count;
    TileRect rect[9];
};

constexpr int kNumLayouts = 20;
constexpr int kMaxTiles = 9;
extern const Layout kLayouts[kNumLayouts];

/** Layout indices out of range are used as the nearest end: -1 as 0, 20 as 19. */
int clampLayoutIndex(int index);

/** The layout a tile list opens in when only its ids are given, by their number. */
int layoutForTileCount(int count);

/** Tile i of a layout placed in the area (x, y, w, h). */
TileRect placeTile(const Layout& layout, int i, float x, float y, float w, float h);

} // namespace lirn
