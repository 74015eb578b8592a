/*
 * Prints one progress line to stderr and rewrites it in place with a carriage return, at most
 * every quarter second and only when stderr is a terminal; finish ends the line only if something
 * was printed.
 */
#include "RenderProgress.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <unistd.h>

namespace lirn::render
{
namespace
{
constexpr double kInterval = 0.25;

double seconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}
} // namespace

Progress::Progress(int totalFrames, int framesPerSecond)
    : total(totalFrames), fps(framesPerSecond), terminal(isatty(fileno(stderr)) != 0),
      started(seconds())
{
}

void Progress::show(int framesDone)
{
    const double now = seconds();
    if (! terminal || now - lastShown < kInterval || framesDone <= 0)
        return;
    lastShown = now;
    const double elapsed = now - started;
    // At 30 fps, 300 of 1200 frames done after 5 s give 300 / 30 / 5 = 2x real time and 900 * 5 /
    // 300 = 15 s left; a framesDone of zero returns earlier, which avoids dividing by it.
    const double speed = framesDone / static_cast<double>(fps) / elapsed;
    const double left = (total - framesDone) * elapsed / framesDone;
    std::fprintf(stderr, "\r%d/%d frames, %.2fx real time, %.0f s left   ", framesDone, total,
                 speed, left);
    std::fflush(stderr);
    shown = true;
}

void Progress::finish()
{
    if (shown)
        std::fputc('\n', stderr);
}

} // namespace lirn::render
