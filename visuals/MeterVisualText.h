#pragma once

#include "VisualBase.h"

#include <algorithm>

namespace lirn
{

/** Caption of a meter visual: sans, 9u, tracked, colour 0.7; centred unless told. `scale`
    shrinks size and tracking together. */
inline void caption(Ctx& ctx, const char* s, float x, float y, float alpha, int align = 1,
                    float scale = 1.0f)
{
    ctx.gfx.text(s, x, y, 9.0f * ctx.ui * scale, colour(ctx, 0.7f), alpha, align, 1,
                 1.4f * ctx.ui * scale);
}

/** Scale, at most 1, at which a caption is no wider than maxWidth; measured as Gfx::text
    measures it. */
inline float captionFit(const Ctx& ctx, const char* s, float maxWidth)
{
    const Gfx::FontMetrics& f = ctx.gfx.fonts[1];
    float width = 0.0f;
    for (const char* p = s; *p != 0; ++p)
    {
        const auto code = static_cast<unsigned char>(*p);
        const auto& glyph = f.glyphs[(code >= 32 && code <= 126 ? code : '?') - 32];
        width += glyph.advance * 9.0f * ctx.ui / f.height + 1.4f * ctx.ui;
    }
    return width > maxWidth ? std::max(maxWidth, 0.0f) / width : 1.0f;
}

/** Figure of a meter visual: monospaced, no tracking. */
inline void figure(Ctx& ctx, const char* s, float x, float y, float size, float u, float alpha,
                   int align = 1)
{
    ctx.gfx.text(s, x, y, size, colour(ctx, u), alpha, align, 0, 0.0f);
}

} // namespace lirn
