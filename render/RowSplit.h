#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace lirn
{

/** Runs a job over a range of rows on two cores: the upper half on a helper thread of its own
    (started on first use), the lower half on the caller, and returns when both are done. The job
    must write each row from its rows alone, so the result does not depend on the split. */
class RowSplit
{
public:
    using Job = std::function<void(int first, int end)>;

    RowSplit() = default;
    ~RowSplit();
    RowSplit(const RowSplit&) = delete;
    RowSplit& operator=(const RowSplit&) = delete;

    void run(int rows, const Job& job);

private:
    void serve();

    std::thread helper;
    std::mutex lock;
    std::condition_variable wake, done;
    const Job* pending = nullptr;
    int first = 0, end = 0;
    bool quit = false;
};

} // namespace lirn
