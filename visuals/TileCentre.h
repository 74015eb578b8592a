#pragma once

#include "Content.h"

#include <algorithm>

namespace lirn
{

/** The centre of a tile and its shorter side m, by which the round figures are laid out. */
struct TileCentre
{
    float cx, cy, m;
};

inline TileCentre tileCentre(const Ctx& ctx)
{
    return { ctx.x + 0.5f * ctx.w, ctx.y + 0.5f * ctx.h, std::min(ctx.w, ctx.h) };
}

} // namespace lirn
