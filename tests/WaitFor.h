#pragma once

#include <chrono>
#include <thread>

namespace lirn::test
{

/** Polls `done` every 10 ms for up to 10 s (work on other threads runs far slower under the
    sanitizers); true once it holds. */
template <typename Done> bool waitFor(Done&& done)
{
    for (int i = 0; i < 1000; ++i)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

} // namespace lirn::test
