#pragma once

#include "EglContext.h"

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace lirn
{

class Canvas;

/** Renders without a window: an EGL context, a target framebuffer of a fixed size, and a
    canvas driven frame by frame on a clock of its own. Everything runs on the calling thread. */
class HeadlessRenderer
{
public:
    HeadlessRenderer(int width, int height);
    ~HeadlessRenderer();

    /** Creates the context, loads the GL functions and the target; false with `error` set. */
    bool open();
    /** Gives the canvas this context (its context-created callback) and this clock. */
    void attach(Canvas& canvas);
    /** Releases the canvas's GL objects (its closing callback) and forgets it. */
    void detach();
    /** Advances the clock by `step` seconds and renders one canvas frame into the target. */
    void renderFrame(double step = 1.0 / 60.0);
    /** The target's pixels, top row first. */
    juce::Image readFrame() const;
    /** Releases the canvas's GL objects (its closing callback), the target and the context. */
    void close();

    /** What OpenGL says draws here (GL_RENDERER); empty before open(). */
    std::string rendererName() const;

    unsigned targetFramebuffer() const { return framebuffer; }
    int width() const { return w; }
    int height() const { return h; }

    double now = 1.0;
    std::string error;

private:
    int w, h;
    EglContext egl;
    unsigned framebuffer = 0, colour = 0;
    Canvas* canvas = nullptr;
};

} // namespace lirn
