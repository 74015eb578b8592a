#pragma once

#include "Analyzer.h"
#include "MeterData.h"
#include "MeterUpdate.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace lirn
{

/** The meter data of one stream of audio, owned by whoever outlives the windows (the processor,
    a tool). While a window draws, its render thread updates it every frame; while none does, the
    owner's timer keeps it measuring. `data` is read and written only with `lock` held. */
class MeterSession
{
public:
    using Clock = std::chrono::steady_clock;
    /** The timer stands in once frames have stopped updating for this long. */
    static constexpr double kIdleSeconds = 0.25;

    /** A frame's update, consuming the window's reset request; the caller holds `lock`. */
    void frameUpdate(Analyzer& analyzer, const HostInfo& host, int targetIndex,
                     std::atomic<bool>& resetRequest, double dt);

    /** The owner's timer: updates only when no frame has for kIdleSeconds, never waits for the
        lock. True when it updated. Any thread but the audio thread. */
    bool idleUpdate(Analyzer& analyzer, const HostInfo& host);

    std::mutex lock;
    MeterData data;

private:
    void update(Analyzer& analyzer, const HostInfo& host, int targetIndex,
                std::atomic<bool>& resetRequest, double dt, Clock::time_point now);

    Clock::time_point lastUpdate {}, lastFrame {};
};

} // namespace lirn
