#pragma once

#include <string>

namespace lirn
{

/** An OpenGL context with no window and no X server: EGL on Mesa's surfaceless platform.
    Framebuffer 0 does not exist here, so everything draws into framebuffer objects. */
class EglContext
{
public:
    EglContext() = default;
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    /** Creates the context and makes it current on this thread; false with `error` set on
        failure. */
    bool create();
    bool makeCurrent();
    void destroy();
    bool isValid() const { return context != nullptr; }

    /** Address of a GL function, for juce::gl::loadFunctions. */
    static void* getProcAddress(const char* name);

    std::string error;

private:
    void* display = nullptr;
    void* context = nullptr;
};

} // namespace lirn
