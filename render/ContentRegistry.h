#pragma once

#include "Content.h"

#include <memory>

namespace lirn
{

/** One content a tile can show. Ids and names are stored in presets and states: they never
    change. A row whose class is not built yet has no factory and leaves its tile empty. */
struct ContentRow
{
    int id;
    const char* name;
    std::unique_ptr<Content> (*make)();
};

/** The factory of a row: the content in its initial state. */
template <class T> std::unique_ptr<Content> makeContent()
{
    return std::make_unique<T>();
}

/** One family's table of rows, in id order. */
struct ContentFamily
{
    const ContentRow* rows = nullptr;
    int count = 0;

    const ContentRow* begin() const { return rows; }
    const ContentRow* end() const { return rows + count; }
    /** The row of an id, or null. */
    const ContentRow* find(int id) const;
};

/** Every content the canvas can show: the visuals and the meters. A non-negative id that no row
    has shows the fallback visual; a negative id leaves the tile empty. */
struct ContentRegistry
{
    ContentFamily visuals, meters;
    int fallbackId = 0;

    /** The row that draws an id (the fallback's for unknown ids), or null for negative ids. */
    const ContentRow* find(int id) const;
    /** The content for an id in its initial state; null when its row has no class yet. */
    std::unique_ptr<Content> create(int id) const;
    /** True for every id that shows a visual (a visual's or an unknown non-negative id). */
    bool showsVisual(int id) const { return id >= 0 && meters.find(id) == nullptr; }
};

} // namespace lirn
