/*
 * Defines pthread_mutex_lock ahead of the C library's own. While CountLocks is open on a thread,
 * each call on that thread is counted, and then the call is forwarded to the next definition,
 * which dlsym(RTLD_NEXT) finds. Each CountLocks restarts its thread's count at zero.
 */
#include "LockCounter.h"

#include <atomic>
#include <dlfcn.h>
#include <pthread.h>

namespace
{
thread_local bool counting = false;
thread_local long locks = 0;

using LockFunction = int (*)(pthread_mutex_t*);

// Found on first use: before main, libraries lock already.
LockFunction realLock()
{
    // Two threads may both look it up on first use, and both then store the same pointer.
    static std::atomic<LockFunction> found { nullptr };
    auto f = found.load(std::memory_order_relaxed);
    if (f == nullptr)
    {
        f = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
        found.store(f, std::memory_order_relaxed);
    }
    return f;
}
} // namespace

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    if (counting)
        ++locks;
    return realLock()(mutex);
}

namespace lirntest
{

CountLocks::CountLocks()
{
    locks = 0;
    counting = true;
}

CountLocks::~CountLocks()
{
    counting = false;
}

long CountLocks::count() const
{
    return locks;
}

} // namespace lirntest
