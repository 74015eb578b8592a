/*
 * Builds each frame's scene. drawScene lays the chosen layout's tiles out below `top`, optionally
 * keeping a strip clear for a film, has drawTiles draw each tile's content clipped to its
 * rectangle, and then draws faint separators. renderPass ends the scene with the composite into a
 * target and publishes the hits. tileRects and hits are rebuilt on every scene, so the hits always
 * match the last layout drawn.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <mutex>

using namespace juce::gl;

namespace lirn
{
namespace
{
// GL scissor box (y up) covering a scene rectangle (y down) of a scene sceneH pixels high.
void scissorTo(float x, float y, float w, float h, int sceneH)
{
    // The edges are rounded outwards so partly covered pixels stay inside, then y is flipped. x
    // 10.5, y 20.2, w 99, h 50 in a 600-high scene gives glScissor(10, 529, 100, 51).
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const int x1 = static_cast<int>(std::ceil(x + w)), y1 = static_cast<int>(std::ceil(y + h));
    glScissor(x0, sceneH - y1, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
}
} // namespace

void Canvas::drawTiles(int height, float weight, const Palette& palette)
{
    // The owner's timer stays off the meter data while the tiles read it.
    const std::lock_guard<std::mutex> held(source.meters.lock);
    for (size_t i = 0; i < tileRects.size(); ++i)
    {
        const TileRect& r = tileRects[i];
        const float x = r.x + 1, y = r.y + 1;
        // Each tile is inset one pixel per side, so a content never paints over the separators.
        // The size stays at least 1.
        const float w = std::max(r.w - 2, 1.0f), h = std::max(r.h - 2, 1.0f);
        // Queued geometry is flushed before the scissor moves; otherwise the previous tile's
        // drawing would be clipped to this tile's box.
        gfx.flush();
        glEnable(GL_SCISSOR_TEST);
        scissorTo(x, y, w, h, height);
        gfx.setAdditive(false);

        Ctx ctx { gfx };
        ctx.features = &features;
        ctx.meters = &meterData;
        ctx.palette = &palette;
        ctx.x = x;
        ctx.y = y;
        ctx.w = w;
        ctx.h = h;
        ctx.time = clock;
        ctx.dt = static_cast<float>(dt * speed.load());
        ctx.glow = glow.load();
        ctx.speed = speed.load();
        ctx.sensitivity = sensitivity.load();
        ctx.lineWeight = weight;
        ctx.ui = tileUi(w, h);
        ctx.slot = ctx.tile = static_cast<int>(i);
        ctx.hits = &hits;
        // A rectangle without a tile or content stays empty but still takes its slot, so the slot
        // and tile indices keep matching the layout position.
        if (i < tiles.size() && tiles[i].content != nullptr)
            tiles[i].content->draw(ctx);
        gfx.setAdditive(false);
    }
}

void Canvas::drawScene(int width, int height, int top, bool film)
{
    const Palette& palette = paletteAt(paletteIndex.load());
    gfx.beginScene(width, height);

    const Layout& layout = kLayouts[clampLayoutIndex(layoutIndex.load())];
    const float fw = static_cast<float>(width), areaTop = static_cast<float>(top);
    // A film keeps filmTilesClear pixels at the bottom free for its overlay, clamped so the tiles
    // keep at least half the area. At height 1920 and top 0, a request of 1200 becomes 960.
    const int clear = film ? std::clamp(filmTilesClear.load(), 0, (height - top) / 2) : 0;
    const float areaH = static_cast<float>(height - top - clear);
    tileRects.clear();
    for (int i = 0; i < layout.count; ++i)
        tileRects.push_back(placeTile(layout, i, 0.0f, areaTop, fw, areaH));
    hits.clear();

    // Film lines thicken with the film's width: ×1.2 at 1080 wide, ×2.4 at 2160 wide.
    const float weight =
        lineWeight.load() * (film ? static_cast<float>(filmWidth) / 1080.0f * 1.2f : 1.0f);
    drawTiles(height, weight, palette);
    gfx.flush();
    glDisable(GL_SCISSOR_TEST);
    gfx.setAdditive(false);

    const RGB white { 1, 1, 1 };
    // Only the left edges of tiles not at x = 0 and the top edges of tiles below the area top get
    // a line, so the scene's outer border stays bare.
    for (const TileRect& r : tileRects)
    {
        if (r.x > 0.5f)
            gfx.rect(r.x - 0.5f, r.y, 1, r.h, white, 0.07f);
        if (r.y > areaTop + 0.5f)
            gfx.rect(r.x, r.y - 0.5f, r.w, 1, white, 0.07f);
    }
    if (top > 0)
        gfx.rect(0, areaTop - 1, fw, 1, white, 0.08f);
}

void Canvas::renderPass(int width, int height, int top, unsigned target, int outW, int outH,
                        bool film)
{
    drawScene(width, height, top, film);
    gfx.endScene(paletteAt(paletteIndex.load()), glow.load(), static_cast<float>(clock),
                 stars.load(), target, outW, outH);

    // Film passes publish their hits from filmPass after mapping them through the letter-box. Here
    // filmBox is emptied so clicks are no longer mapped through a stale box.
    if (! film)
    {
        const juce::ScopedLock sl(lock);
        publishedHits = hits;
        filmBox = {};
    }
}

} // namespace lirn
