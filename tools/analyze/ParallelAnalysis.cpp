/*
 * Measures files on several threads and hands results back on the calling thread in file order.
 * Workers claim file indices from a shared atomic counter, store each result in its own slot under
 * the mutex and signal. The calling thread waits on the slot for `next`, calling `tick` while it
 * waits, then moves the result out and delivers it. When `deliver` returns false, the counter is
 * pushed past the end so workers stop claiming, and all threads are joined before returning.
 */
#include "ParallelAnalysis.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace lirn::analyze
{
namespace
{
constexpr auto kTickInterval = std::chrono::milliseconds(100);
} // namespace

void analyseInOrder(const std::vector<juce::File>& files, int workers,
                    const std::function<bool(size_t, FileAnalysis&)>& deliver,
                    const std::function<void(size_t, double)>& tick)
{
    std::vector<std::optional<FileAnalysis>> results(files.size());
    std::mutex lock;
    std::condition_variable finished;
    std::atomic<size_t> nextFile { 0 };
    std::atomic<int64_t> milliseconds { 0 };
    size_t done = 0;

    const auto work = [&]
    {
        // fetch_add gives each index to exactly one worker; the first index past the end ends that
        // worker's loop.
        for (size_t i; (i = nextFile.fetch_add(1)) < files.size();)
        {
            auto r = analyseFile(files[i], [&milliseconds](double seconds)
                                 { milliseconds += static_cast<int64_t>(seconds * 1000.0); });
            {
                const std::lock_guard<std::mutex> guard(lock);
                results[i] = std::move(r);
                ++done;
            }
            finished.notify_one();
        }
    };
    std::vector<std::thread> threads;
    // Starts at least one thread and never more than there are files: 8 workers on 3 files start
    // 3.
    for (int w = 0; w < std::max(1, std::min<int>(workers, static_cast<int>(files.size()))); ++w)
        threads.emplace_back(work);

    for (size_t next = 0; next < files.size(); ++next)
    {
        std::unique_lock<std::mutex> guard(lock);
        while (! results[next].has_value())
        {
            const auto doneNow = done;
            // The tick runs without the lock, so workers can store results meanwhile.
            guard.unlock();
            if (tick)
                tick(doneNow, static_cast<double>(milliseconds.load()) / 1000.0);
            guard.lock();
            finished.wait_for(guard, kTickInterval, [&] { return results[next].has_value(); });
        }
        FileAnalysis r = std::move(*results[next]);
        // Emptying the slot frees the moved-from result as soon as it is delivered.
        results[next].reset();
        guard.unlock();
        if (! deliver(next, r))
        {
            // Every later fetch_add now lands past the end; files already being measured still
            // finish before the joins.
            nextFile = files.size();
            break;
        }
    }
    for (auto& t : threads)
        t.join();
}

} // namespace lirn::analyze
