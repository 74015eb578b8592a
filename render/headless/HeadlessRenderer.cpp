/*
 * Drives a Canvas without a window. open() makes an EGL context current and builds a fixed-size
 * colour texture attached to a framebuffer. attach() gives the canvas this clock and its
 * context-created callback, each renderFrame() advances the clock and draws into that framebuffer,
 * and readFrame() copies it into a JUCE image. close() detaches the canvas while the context is
 * current, then frees the target and the context.
 */
#include "HeadlessRenderer.h"

#include "Canvas.h"

#include <juce_opengl/juce_opengl.h>

using namespace juce::gl;

namespace lirn
{

HeadlessRenderer::HeadlessRenderer(int width, int height) : w(width), h(height) {}

HeadlessRenderer::~HeadlessRenderer()
{
    close();
}

bool HeadlessRenderer::open()
{
    if (! egl.create())
    {
        error = egl.error;
        return false;
    }
    // Loaded only once the context is current; a null entry point means the loader found nothing.
    juce::gl::loadFunctions();
    if (glGenFramebuffers == nullptr)
    {
        error = "GL functions did not load";
        return false;
    }

    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Left unbound; the canvas receives the framebuffer's handle in each renderFrame call and
    // binds it itself.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (! complete)
        error = "the target framebuffer is incomplete";
    return complete;
}

std::string HeadlessRenderer::rendererName() const
{
    const auto* name = framebuffer != 0 ? glGetString(GL_RENDERER) : nullptr;
    return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

void HeadlessRenderer::attach(Canvas& c)
{
    canvas = &c;
    // The canvas reads its time from `now`, so frames depend only on the steps passed to
    // renderFrame.
    canvas->timeSource = [this] { return now; };
    canvas->newOpenGLContextCreated();
}

void HeadlessRenderer::detach()
{
    if (canvas != nullptr)
        canvas->openGLContextClosing();
    canvas = nullptr;
}

void HeadlessRenderer::renderFrame(double step)
{
    now += step;
    if (canvas != nullptr)
        canvas->renderFrame(w, h, 1.0, framebuffer);
}

juce::Image HeadlessRenderer::readFrame() const
{
    juce::Image image(juce::Image::ARGB, w, h, false);
    const juce::Image::BitmapData bits(image, juce::Image::BitmapData::writeOnly);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Each row is w*4 bytes, so alignment 4 matches JUCE's lines; BGRA with 8_8_8_8_REV gives the
    // byte order of JUCE's ARGB on little-endian machines.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL rows run bottom-up; JUCE's top-down.
    for (int y = 0; y < h; ++y)
        glReadPixels(0, h - 1 - y, w, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     bits.getLinePointer(y));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return image;
}

void HeadlessRenderer::close()
{
    if (! egl.isValid())
        return;
    // Made current first, so the canvas's closing callback and the deletes below act on this
    // context.
    egl.makeCurrent();
    detach();
    if (framebuffer != 0)
        glDeleteFramebuffers(1, &framebuffer);
    if (colour != 0)
        glDeleteTextures(1, &colour);
    // Zeroed so rendererName() returns empty; a second close() stops at the isValid check.
    framebuffer = colour = 0;
    egl.destroy();
}

} // namespace lirn
