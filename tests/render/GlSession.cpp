/*
 * Keeps one headless GL renderer and one drawing layer for the whole test program. The first call
 * to glSession tries to open the context and caches it, or records a failure and returns null from
 * then on. builtGfx builds shaders and atlas once a session exists, and resets the batch on every
 * call so each test starts with empty lists.
 */
#include "GlSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace lirntest
{

lirn::HeadlessRenderer* glSession()
{
    static std::unique_ptr<lirn::HeadlessRenderer> session;
    // A failed open is not retried, so only the first caller records the failure.
    static bool tried = false;
    if (! tried)
    {
        tried = true;
        auto renderer = std::make_unique<lirn::HeadlessRenderer>(kGlWidth, kGlHeight);
        if (renderer->open())
            session = std::move(renderer);
        else
            ADD_FAILURE() << "headless GL: " << renderer->error;
    }
    return session.get();
}

lirn::Gfx& builtGfx()
{
    static lirn::Gfx gfx;
    static bool built = false;
    if (! built && glSession() != nullptr)
    {
        built = gfx.buildShaders() && gfx.buildAtlas();
        EXPECT_TRUE(built) << "drawing layer did not build";
    }
    gfx.resetBatch();
    return gfx;
}

Px pixelAt(const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt(x, y);
    return { c.getRed(), c.getGreen(), c.getBlue() };
}

} // namespace lirntest
