// Kept free of JUCE: X11's macros in the EGL headers clash with JUCE's names.
#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "EglContext.h"

namespace lirn
{

EglContext::~EglContext()
{
    destroy();
}

bool EglContext::create()
{
    // Starting with destroy() lets create() run again on a live object without keeping the earlier
    // context.
    destroy();
    // eglGetPlatformDisplayEXT is an extension, so it is looked up at run time; without it the
    // surfaceless platform cannot be requested.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
    {
        error = "eglGetPlatformDisplayEXT is missing";
        return false;
    }
    EGLDisplay dpy =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    // A display that fails to initialise is never stored, so no path before this point leaves
    // anything for destroy() to release.
    if (dpy == EGL_NO_DISPLAY || eglInitialize(dpy, &major, &minor) != EGL_TRUE)
    {
        error = "no surfaceless EGL display";
        return false;
    }
    // From here on every failure calls destroy(), which unbinds and forgets the display and
    // context, so isValid() reports false afterwards.
    display = dpy;

    // Without the pbuffer bit no config matches, yet making the context current still succeeds.
    const EGLint configAttributes[] = { EGL_SURFACE_TYPE,
                                        EGL_PBUFFER_BIT,
                                        EGL_RENDERABLE_TYPE,
                                        EGL_OPENGL_BIT,
                                        EGL_RED_SIZE,
                                        8,
                                        EGL_GREEN_SIZE,
                                        8,
                                        EGL_BLUE_SIZE,
                                        8,
                                        EGL_ALPHA_SIZE,
                                        8,
                                        EGL_NONE };
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Only one config is asked for; a count below 1 means none matched.
    if (eglChooseConfig(dpy, configAttributes, &config, 1, &count) != EGL_TRUE || count < 1)
    {
        error = "no EGL config for desktop OpenGL";
        destroy();
        return false;
    }
    // Desktop OpenGL must be bound before eglCreateContext, since EGL's default API is OpenGL ES.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE)
    {
        error = "EGL cannot bind desktop OpenGL";
        destroy();
        return false;
    }
    // Requests a 3.2 core-profile context; a driver that cannot give one fails here.
    const EGLint contextAttributes[] = { EGL_CONTEXT_MAJOR_VERSION,
                                         3,
                                         EGL_CONTEXT_MINOR_VERSION,
                                         2,
                                         EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                         EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                         EGL_NONE };
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttributes);
    if (ctx == EGL_NO_CONTEXT)
    {
        error = "eglCreateContext failed";
        destroy();
        return false;
    }
    context = ctx;
    // No surfaces are passed: a surfaceless context draws only into framebuffer objects.
    if (! makeCurrent())
    {
        error = "eglMakeCurrent failed";
        destroy();
        return false;
    }
    return true;
}

bool EglContext::makeCurrent()
{
    // False without a context rather than handing EGL a null handle.
    return context != nullptr &&
           eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
}

void EglContext::destroy()
{
    // display is null before create() and after destroy(), so repeated calls, such as the
    // destructor after close(), do nothing.
    if (display == nullptr)
        return;
    // Unbinds first, so the context is not current on this thread when it is destroyed.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != nullptr)
        eglDestroyContext(display, context);
    // No eglTerminate: the display is shared by every context of the process.
    context = nullptr;
    display = nullptr;
}

void* EglContext::getProcAddress(const char* name)
{
    // Static, so the GL loader can use it without an EglContext instance.
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

} // namespace lirn
