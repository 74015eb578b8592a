/*
 * Splits a range of rows between the caller and one helper thread, which gets its half through
 * fields guarded by lock: run posts the job and waits on done, and serve runs the job and clears
 * pending.
 */
#include "RowSplit.h"

namespace lirn
{

RowSplit::~RowSplit()
{
    if (! helper.joinable())
        return;
    {
        const std::lock_guard<std::mutex> held(lock);
        quit = true;
    }
    wake.notify_one();
    helper.join();
}

void RowSplit::run(int rows, const Job& job)
{
    const int half = rows / 2;
    if (half == 0)
    {
        job(0, rows);
        return;
    }
    if (! helper.joinable())
        helper = std::thread([this] { serve(); });
    {
        const std::lock_guard<std::mutex> held(lock);
        pending = &job;
        first = half;
        end = rows;
    }
    wake.notify_one();
    job(0, half);
    std::unique_lock<std::mutex> held(lock);
    // The job is held by pointer, so this wait keeps it alive until the helper is finished with
    // it.
    done.wait(held, [this] { return pending == nullptr; });
}

void RowSplit::serve()
{
    std::unique_lock<std::mutex> held(lock);
    for (;;)
    {
        wake.wait(held, [this] { return quit || pending != nullptr; });
        if (quit)
            return;
        const Job* job = pending;
        held.unlock();
        (*job)(first, end);
        held.lock();
        pending = nullptr;
        done.notify_one();
    }
}

} // namespace lirn
