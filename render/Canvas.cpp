/*
 * Renders one frame each time renderOpenGL is called. It reads the framebuffer already bound and
 * the target component's size in pixels, and renderFrame advances the clock, analysis features,
 * meters, pending tile changes, the auto-cycle and the film, in that order. It then draws either a
 * film pass or a plain pass and rebinds the window's framebuffer. Creating a context rebuilds the
 * shaders and atlas and marks every tile to be rebuilt under lock; closing it releases the tiles'
 * GL objects, the film framebuffer, the overlay texture and gfx. ready gates all drawing in
 * between.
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
// Dither patterns cycle after this many frames; small, so the shader's hash stays precise.
constexpr uint32_t kDitherPatterns = 64;
} // namespace

Canvas::Canvas(AnalysisSource analysisSource, const ContentRegistry& contents)
    : source(analysisSource), registry(contents), meterData(analysisSource.meters.data)
{
    // The default clock is the hi-res millisecond counter in seconds; renderFrame reads timeSource
    // once per frame.
    timeSource = [] { return juce::Time::getMillisecondCounterHiRes() / 1000.0; };
}

Canvas::~Canvas() = default;

void Canvas::destroyContent(Tile& tile, bool releaseGl)
{
    // releaseGl is false when the context is already gone, as in newOpenGLContextCreated. An id of
    // -1 marks the tile as empty.
    if (tile.content != nullptr && releaseGl)
        tile.content->release(gfx);
    tile.content.reset();
    tile.id = -1;
}

void Canvas::newOpenGLContextCreated()
{
    // The && skips the atlas when the shaders fail, and ready stays false if either step fails.
    ready = gfx.buildShaders() && gfx.buildAtlas();
    features.prepare(source.analyzer.sampleRate.load());
    // The old context's objects are gone with it; nothing to release.
    for (auto& tile : tiles)
        destroyContent(tile, false);

    const juce::ScopedLock sl(lock);
    // When no change is pending, the current tiles become the pending ones, so applyPending
    // recreates them all. A change that is already pending is kept.
    if (! tilesDirty)
        pendingTiles = currentTiles;
    tilesDirty = true;
    // A zero lastFrameTime makes the next dt 1/60 s.
    lastFrameTime = 0.0;
    frameNumber = 0;
}

void Canvas::openGLContextClosing()
{
    for (auto& tile : tiles)
        destroyContent(tile, true);
    releaseFilmFrameBuffer();
    if (overlayTexture != 0)
        glDeleteTextures(1, &overlayTexture);
    overlayTexture = 0;
    gfx.release();
    ready = false;
}

void Canvas::renderOpenGL()
{
    GLint window = 0;
    // The framebuffer JUCE bound for the window is taken as the target, and it is bound again at
    // the end of renderFrame.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window);
    auto* context = juce::OpenGLContext::getCurrentContext();
    const double scale = context != nullptr ? context->getRenderingScale() : 1.0;
    auto* component = context != nullptr ? context->getTargetComponent() : nullptr;
    // With no component the size is 0, which renderFrame raises to 8 pixels.
    const double w = component != nullptr ? component->getWidth() * scale : 0.0;
    const double h = component != nullptr ? component->getHeight() * scale : 0.0;
    renderFrame(w, h, scale, static_cast<unsigned>(window));
}

void Canvas::renderFrame(double width, double height, double scale, unsigned target)
{
    if (! ready)
    {
        // Without shaders the film is told why it cannot draw, with gfx.buildError.
        if (film != nullptr)
            film->cannotDraw(gfx.buildError);
        return;
    }
    if (film != nullptr && ! film->beginFrame())
        return;
    renderScale.store(scale);
    const double now = timeSource();
    if (frameStep > 0.0)
        dt = frameStep;
    else
        dt = lastFrameTime > 0.0 ? std::min(now - lastFrameTime, 0.1) : 1.0 / 60.0;
    lastFrameTime = now;
    // At speed 2 and 60 frames a second, clock gains 2/60 each frame.
    clock += speed.load() * dt;

    fpsCount += 1;
    // fps publishes the number of frames drawn in each window of at least one second.
    if (now - fpsTime >= 1.0)
    {
        fps.store(fpsCount);
        fpsCount = 0;
        fpsTime = now;
    }

    features.update(source.analyzer, now, source.host.transport(), sensitivity.load());
    updateMeters(dt);
    applyPending();
    autoCycle();
    serviceFilm(now);
    // The same frame number gives the same dither, so the same input gives the same film.
    gfx.ditherSeed = static_cast<float>(frameNumber++ % kDitherPatterns);

    const int W = std::max(static_cast<int>(width), 8);
    const int H = std::max(static_cast<int>(height), 8);
    // The inset is in component units, scaled to pixels: 30 at scale 2 gives 60. It is 0 while the
    // chrome is hidden.
    const int top = chromeHidden.load()
                        ? 0
                        : static_cast<int>(std::lround(topInset.load() * renderScale.load()));
    if (film != nullptr && film->recording())
        filmPass(W, H, top, target, now);
    else
        renderPass(W, H, top, target, W, H, false);

    // Rebinding the window's framebuffer and the full viewport leaves the GL state as the caller
    // had it, whichever pass ran.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, W, H);
}

void Canvas::updateMeters(double frameDt)
{
    // The meter state is shared, so frameUpdate runs with the meters' mutex held.
    const std::lock_guard<std::mutex> held(source.meters.lock);
    source.meters.frameUpdate(source.analyzer, source.host.info(), targetIndex.load(),
                              meterResetRequest, frameDt);
}

} // namespace lirn
