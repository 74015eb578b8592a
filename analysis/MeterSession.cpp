#include "MeterSession.h"

#include <algorithm>

namespace lirn
{
namespace
{
// Ballistics step at most this far at once, as a frame's clock does.
constexpr double kLongestStep = 0.1;
} // namespace

void MeterSession::frameUpdate(Analyzer& analyzer, const HostInfo& host, int targetIndex,
                               std::atomic<bool>& resetRequest, double dt)
{
    const auto now = Clock::now();
    lastFrame = now;
    update(analyzer, host, targetIndex, resetRequest, dt, now);
}

bool MeterSession::idleUpdate(Analyzer& analyzer, const HostInfo& host)
{
    const std::unique_lock<std::mutex> held(lock, std::try_to_lock);
    if (! held.owns_lock())
        return false;
    const auto now = Clock::now();
    if (std::chrono::duration<double>(now - lastFrame).count() < kIdleSeconds)
        return false;
    const double since = std::chrono::duration<double>(now - lastUpdate).count();
    // Resets come from a window; without one there is nobody to ask for one.
    std::atomic<bool> noReset { false };
    update(analyzer, host, data.targetIndex, noReset, std::clamp(since, 0.0, kLongestStep), now);
    return true;
}

void MeterSession::update(Analyzer& analyzer, const HostInfo& host, int targetIndex,
                          std::atomic<bool>& resetRequest, double dt, Clock::time_point now)
{
    lastUpdate = now;
    updateMeterData(data, analyzer, host, targetIndex, resetRequest, dt);
}

} // namespace lirn
