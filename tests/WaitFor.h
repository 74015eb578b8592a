#pragma once

#include <chrono>
#include <thread>

namespace lirn::test
{

/** Polls `done` every 10 ms for up to 60 s (work on other threads runs far slower under the
    sanitizers and on a loaded machine; a correct build never waits that long); true once it
    holds. */
template <typename Done> bool waitFor(Done&& done)
{
    for (int i = 0; i < 6000; ++i)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

} // namespace lirn::test
