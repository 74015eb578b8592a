#pragma once

namespace lirn
{

/** A point in scene pixels. */
struct P2
{
    float x = 0, y = 0;
};

} // namespace lirn
