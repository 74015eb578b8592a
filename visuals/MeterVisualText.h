#pragma once

#include "VisualBase.h"

#include <algorithm>

namespace lirn
{

/** A caption's full size: 9u, never below the frame's legible minimum. */
inline float captionSize(const Ctx& ctx)
{
    return std::max(9.0f * ctx.ui, minCaptionPx(ctx.gfx.sceneW, ctx.gfx.sceneH));
}

/** The smallest scale a caption takes: below it, it would fall under the frame's minimum. */
inline float captionFloor(const Ctx& ctx)
{
    return minCaptionPx(ctx.gfx.sceneW, ctx.gfx.sceneH) / captionSize(ctx);
}

/** Caption of a meter visual: sans, tracked, colour 0.7; centred unless told. `scale` shrinks
    size and tracking together, never below captionFloor. */
inline void caption(Ctx& ctx, const char* s, float x, float y, float alpha, int align = 1,
                    float scale = 1.0f)
{
    const float size = captionSize(ctx) * std::max(scale, captionFloor(ctx));
    ctx.gfx.text(s, x, y, size, colour(ctx, 0.7f), alpha, align, 1, 0.155f * size);
}

/** Width of a caption at full size, measured as Gfx::text measures it. */
inline float captionWidth(const Ctx& ctx, const char* s)
{
    const Gfx::FontMetrics& f = ctx.gfx.fonts[1];
    float width = 0.0f;
    for (const char* p = s; *p != 0; ++p)
    {
        const auto code = static_cast<unsigned char>(*p);
        const auto& glyph = f.glyphs[(code >= 32 && code <= 126 ? code : '?') - 32];
        width += glyph.advance * captionSize(ctx) / f.height + 0.155f * captionSize(ctx);
    }
    return width;
}

/** Scale, at most 1, at which a caption is no wider than maxWidth. */
inline float captionFit(const Ctx& ctx, const char* s, float maxWidth)
{
    const float width = captionWidth(ctx, s);
    return width > maxWidth ? std::max(maxWidth, 0.0f) / width : 1.0f;
}

/** Figure of a meter visual in colour c: monospaced, no tracking, never below the frame's
    minimum caption. */
inline void figure(Ctx& ctx, const char* s, float x, float y, float size, RGB c, float alpha,
                   int align = 1)
{
    ctx.gfx.text(s, x, y, std::max(size, minCaptionPx(ctx.gfx.sceneW, ctx.gfx.sceneH)), c, alpha,
                 align, 0, 0.0f);
}

/** Figure of a meter visual in the palette's colour at u. */
inline void figure(Ctx& ctx, const char* s, float x, float y, float size, float u, float alpha,
                   int align = 1)
{
    figure(ctx, s, x, y, size, colour(ctx, u), alpha, align);
}

} // namespace lirn
