/*
 * Prints a renderer line once, then a progress line on standard error that rewrites itself with a
 * carriage return, at most every quarter second and only on a terminal. finish ends the line if
 * one was drawn.
 */
#include "RenderProgress.h"

#include <cstdio>
#include <unistd.h>

namespace lirn::render
{
namespace
{
constexpr double kInterval = 0.25;
// Mesa's drivers that draw on the processor.
const char* const kSoftwareRenderers[] = { "llvmpipe", "softpipe", "swrast", "lavapipe" };

double seconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}
} // namespace

juce::String describeRenderer(const juce::String& glRenderer)
{
    const auto name = glRenderer.trim();
    for (const char* software : kSoftwareRenderers)
        if (name.containsIgnoreCase(software))
            return "software renderer (" + juce::String(software) + ")";
    return "graphics card (" + (name.isEmpty() ? juce::String("unnamed") : name) + ")";
}

Progress::Progress(int count, const char* what, int framesPerSecond, const juce::String& renderer)
    : total(count), unit(what), fps(framesPerSecond), terminal(isatty(fileno(stderr)) != 0),
      started(seconds())
{
    if (terminal)
        std::fprintf(stderr, "rendering on the %s\n", describeRenderer(renderer).toRawUTF8());
}

void Progress::show(int done)
{
    const double now = seconds();
    // Skips done of zero, which would divide by zero in the time left.
    if (! terminal || now - lastShown < kInterval || done <= 0)
        return;
    lastShown = now;
    const double elapsed = now - started;
    // Time left at the pace so far: 100 of 400 frames in 10 s leaves 30 s.
    const double left = (total - done) * elapsed / done;
    std::fprintf(stderr, "\r%d/%d %s, ", done, total, unit);
    if (fps > 0)
        std::fprintf(stderr, "%.2fx real time, ", done / static_cast<double>(fps) / elapsed);
    // Trailing spaces cover a longer line drawn before.
    std::fprintf(stderr, "%.0f s left   ", left);
    std::fflush(stderr);
    shown = true;
}

void Progress::finish()
{
    if (shown)
        std::fputc('\n', stderr);
}

} // namespace lirn::render
