// The film: start and stop requests, the second pass at the film size with its overlay, the
// read-back for the recorder, and the letter-boxed film frame in the window.
#include "Canvas.h"
#include "FilmOverlay.h"

#include <algorithm>
#include <cmath>

using namespace juce::gl;

namespace lirn
{
namespace
{
// Frames are pushed at most once per 0.88 of a 60 fps frame, however fast the display runs.
constexpr double kMinPushInterval = 0.88 / 60.0;
// A film of the window is twice its size, up to this.
constexpr FilmShape kWindowFilmMax { 3840, 2160 };
} // namespace

// Format 0 films the window at twice its size, each side capped on its own and rounded down to
// even. A 1000 x 701 window gives 2000 x 1402, and a 2000 x 1200 one gives min(4000, 3840) x
// min(2400, 2160) = 3840 x 2160. Every other format takes its fixed shape from filmShape.
juce::Point<int> filmSizeFor(int format, int windowW, int windowH)
{
    if (format == 0)
        return { std::min(2 * windowW, kWindowFilmMax.width) / 2 * 2,
                 std::min(2 * windowH, kWindowFilmMax.height) / 2 * 2 };
    const auto shape = filmShape(format);
    return { shape.width, shape.height };
}

// Fits the film's aspect into the window area under `top` and centres it. For a 1920 x 1080 film
// in a 1000 x 834 window with top 34, the area is 800 high and 1.25 < 1.78, so the height is
// int(1000 / 1.78) = 562 and the box is {0, 153, 1000, 562}. Any non-positive size gives an empty
// box.
juce::Rectangle<int> letterBox(int filmW, int filmH, int w, int h, int top)
{
    const int areaH = h - top;
    if (filmW <= 0 || filmH <= 0 || w <= 0 || areaH <= 0)
        return {};
    const double aspect = static_cast<double>(filmW) / filmH;
    if (static_cast<double>(w) / areaH > aspect)
    {
        const int width = static_cast<int>(aspect * areaH);
        return { (w - width) / 2, top, width, areaH };
    }
    const int height = static_cast<int>(w / aspect);
    return { 0, top + (areaH - height) / 2, w, height };
}

void Canvas::releaseFilmFrameBuffer()
{
    if (filmFrameBuffer.getFrameBufferID() != 0)
    {
        // Freed by hand: JUCE skips it when the context is not its own (see Gfx).
        GLuint texture = filmFrameBuffer.getTextureID(), frame = filmFrameBuffer.getFrameBufferID();
        glDeleteTextures(1, &texture);
        glDeleteFramebuffers(1, &frame);
    }
    // Released even when nothing was freed, so the wrapper's ids read as zero afterwards and
    // gpuFilmFrame builds it again.
    filmFrameBuffer.release();
}

// The order matters: a pending stop is handled before the start request is taken, so a stop and a
// start in the same frame end one film and begin the next. A start that arrives while recording is
// dropped.
void Canvas::serviceFilm(double now)
{
    if (film == nullptr)
        return;
    if (film->takeStop() && film->recording())
        film->stop();
    film->poll();
    auto request = film->takeStart();
    if (! request || film->recording())
        return;
    // Sides are rounded down to even, so 1081 becomes 1080. A size outside 16..kMaxFilmSide, or a
    // failed open, leaves everything as it was.
    const int w = request->width / 2 * 2, h = request->height / 2 * 2;
    if (w < 16 || h < 16 || w > kMaxFilmSide || h > kMaxFilmSide || ! film->open(w, h))
        return;
    filmWidth = w;
    filmHeight = h;
    filmStartMs = now * 1000.0;
    // With -1, the first film frame is always due, because elapsed - (-1) is at least 1 s, far
    // above kMinPushInterval.
    lastPushed = -1.0;
    if (overlayTexture != 0)
        glDeleteTextures(1, &overlayTexture);
    overlayTexture = 0;
    // Only the overlay's visible box is kept and blended: a full-size pass over transparent
    // pixels costs a software renderer as much as the composite and changes nothing.
    overlayBox = overlayBounds(request->overlay, w, h);
    if (! overlayBox.isEmpty())
    {
        const int bw = overlayBox.getWidth(), bh = overlayBox.getHeight();
        overlayTexture = gfx.makeTexture(bw, bh);
        glBindTexture(GL_TEXTURE_2D, overlayTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The overlay is uploaded at its full width w, so the row length lets GL step whole
        // overlay rows while reading only the box. `first` is the byte offset of the box's
        // top-left corner: a box at (10, 20) in a 1080-wide overlay starts at (20 * 1080 + 10) * 4
        // = 86440.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
        const size_t first = (static_cast<size_t>(overlayBox.getY()) * static_cast<size_t>(w) +
                              static_cast<size_t>(overlayBox.getX())) *
                             4;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE,
                        request->overlay.data() + first);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        // A tightly packed copy of the box (bw * 4 bytes a row), which the software composite
        // reads through in.overlay.
        overlayPixels.resize(static_cast<size_t>(bw) * static_cast<size_t>(bh) * 4);
        for (int row = 0; row < bh; ++row)
            std::copy_n(request->overlay.data() + first +
                            static_cast<size_t>(row) * static_cast<size_t>(w) * 4,
                        static_cast<size_t>(bw) * 4,
                        overlayPixels.data() +
                            static_cast<size_t>(row) * static_cast<size_t>(bw) * 4);
    }
}

// Pending gfx drawing is flushed before the framebuffer changes, so it lands in the old target.
// Blending assumes premultiplied colour. Gfx's view size is swapped for the target's during
// texQuad, so r is read in target pixels, and then restored. With flip set, the v coordinates run
// 1 to 0, turning a bottom-up framebuffer texture right side up.
void Canvas::drawQuadInto(unsigned target, int w, int h, unsigned texture, juce::Rectangle<int> r,
                          bool flip)
{
    gfx.flush();
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gfx.setAdditive(false);
    const int savedW = gfx.viewW, savedH = gfx.viewH;
    gfx.viewW = w;
    gfx.viewH = h;
    gfx.texQuad(texture, static_cast<float>(r.getX()), static_cast<float>(r.getY()),
                static_cast<float>(r.getWidth()), static_cast<float>(r.getHeight()), 0.0f,
                flip ? 1.0f : 0.0f, 1.0f, flip ? 0.0f : 1.0f);
    gfx.flush();
    gfx.viewW = savedW;
    gfx.viewH = savedH;
}

// The framebuffer is made again whenever it is missing or its size differs from the film's. The
// scene and overlay are drawn every frame, but the pixels are read back and pushed only on due
// frames.
void Canvas::gpuFilmFrame(bool due, double elapsed)
{
    if (filmFrameBuffer.getFrameBufferID() == 0 || filmFrameBuffer.getWidth() != filmWidth ||
        filmFrameBuffer.getHeight() != filmHeight)
    {
        releaseFilmFrameBuffer();
        filmFrameBuffer.initialise(*gfx.context, filmWidth, filmHeight);
    }
    const auto filmTarget = filmFrameBuffer.getFrameBufferID();
    renderPass(filmWidth, filmHeight, 0, filmTarget, filmWidth, filmHeight, true);
    if (overlayTexture != 0)
        drawQuadInto(filmTarget, filmWidth, filmHeight, overlayTexture, overlayBox, false);
    if (! due)
        return;
    // Read as BGRA with the 8_8_8_8_REV type, which gives B, G, R, A bytes in memory, the layout
    // planesFromBgra is handed.
    glBindFramebuffer(GL_FRAMEBUFFER, filmTarget);
    readback.resize(static_cast<size_t>(filmWidth) * static_cast<size_t>(filmHeight) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, filmWidth, filmHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 readback.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    filmPlanes.resize(filmWidth, filmHeight);
    planesFromBgra(readback.data(), filmPlanes);
    film->push(filmPlanes, elapsed);
}

// The path for a software GL renderer. On a due frame, finishScene prepares the scene for the CPU
// composite that feeds the film. Otherwise prepareComposite sets up the GPU-only composite, and
// the film gets nothing. If either fails, the frame ends with nothing drawn into the window box.
void Canvas::softFilmFrame(bool due, double elapsed, unsigned target, int W, int H,
                           juce::Rectangle<int> box)
{
    const Palette& palette = paletteAt(paletteIndex.load());
    drawScene(filmWidth, filmHeight, 0, true);
    const float time = static_cast<float>(clock), glowNow = glow.load(), starsNow = stars.load();
    // A frame that is not pushed is composited for the window alone, all on the GPU.
    if (! (due ? gfx.finishScene() : gfx.prepareComposite(time, starsNow, filmWidth, filmHeight)))
        return;
    if (due)
    {
        if (starsNow > 0.0f)
            gfx.drawStarCells(filmWidth, filmHeight, time);
        CompositeInputs in = gfx.readComposite(palette, glowNow, starsNow);
        if (! overlayPixels.empty())
        {
            in.overlay = overlayPixels.data();
            in.overlayBox = overlayBox;
        }
        filmPlanes.resize(filmWidth, filmHeight);
        gfx.rowSplit.run(filmHeight / 2, [this, &in](int first, int end)
                         { softCompositeFilm(in, filmPlanes, first, end); });
        film->push(filmPlanes, elapsed);
    }
    if (box.isEmpty())
        return;
    // GL viewports count y from the bottom, so the box's bottom edge becomes H - bottom. With H =
    // 834 and a box at y 153 that is 562 high, that is 834 - 715 = 119.
    gfx.compositePass(palette, glowNow, starsNow, target,
                      { box.getX(), H - box.getBottom(), box.getWidth(), box.getHeight() });
    glActiveTexture(GL_TEXTURE0);
    if (overlayTexture != 0)
    {
        // The overlay box is scaled by the same factor as the film frame and offset by the
        // letter-box origin, so it sits where it does on the film.
        const float scale = static_cast<float>(box.getWidth()) / static_cast<float>(filmWidth);
        const auto scaled = overlayBox.toFloat() * scale;
        drawQuadInto(
            target, W, H, overlayTexture,
            scaled.withPosition(scaled.getPosition() + box.getPosition().toFloat()).toNearestInt(),
            false);
    }
}

// Contents draw at the film size so their state follows the film's layout, but the drawing is
// discarded and nothing reaches the window or the film.
void Canvas::leadInPass()
{
    gfx.discardDrawing(true);
    drawScene(filmWidth, filmHeight, 0, true);
    gfx.discardDrawing(false);
    glDisable(GL_SCISSOR_TEST);
}

// During the lead-in, only leadInPass runs: the window is not cleared and no hits are published
// this frame.
void Canvas::filmPass(int W, int H, int top, unsigned target, double now)
{
    if (film->leadIn())
    {
        leadInPass();
        return;
    }
    const double elapsed = now - filmStartMs / 1000.0;
    // Frames are pushed no closer than kMinPushInterval (about 14.7 ms). At 120 fps, frames are
    // 8.3 ms apart, so about every other one is pushed. lastPushed takes the actual elapsed time,
    // not a multiple of the interval.
    const bool due = elapsed - lastPushed >= kMinPushInterval;
    if (due)
        lastPushed = elapsed;
    const auto box = letterBox(filmWidth, filmHeight, W, H, top);

    // The window shows the film frame, letter-boxed on the palette's background.
    const RGB bg = paletteAt(paletteIndex.load()).bg;
    auto clearWindow = [&]
    {
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, W, H);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    // The software path clears the window first and then draws straight into the box. The GPU path
    // renders into its own framebuffer first and only then clears the window and draws that
    // texture, flipped.
    if (gfx.softwareRenderer)
    {
        clearWindow();
        softFilmFrame(due, elapsed, target, W, H, box);
        glEnable(GL_BLEND);
    }
    else
    {
        gpuFilmFrame(due, elapsed);
        clearWindow();
        drawQuadInto(target, W, H, filmFrameBuffer.getTextureID(), box, true);
    }

    // Clicks land where the film pass drew its regions, seen through the letter-box.
    const float scale = static_cast<float>(box.getWidth()) / static_cast<float>(filmWidth);
    // The letter-box keeps the aspect, so one scale serves both axes. With a 1920-wide film in a
    // 1000-wide box, scale is 0.52, and a hit at x = 960 lands at box.getX() + 500.
    for (auto& hit : hits)
    {
        hit.x = box.getX() + hit.x * scale;
        hit.y = box.getY() + hit.y * scale;
        hit.w *= scale;
        hit.h *= scale;
    }
    const juce::ScopedLock sl(lock);
    publishedHits = hits;
    filmBox = box;
}

} // namespace lirn
