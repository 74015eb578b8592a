// The capture's platform operations on Linux: a PulseAudio client (PipeWire answers it too) on
// its own thread records the monitor of the default output as 32-bit float stereo.
#include "SystemAudio.h"

#include <pulse/pulseaudio.h>

namespace lirnsys
{

namespace
{
const char* const kNoServer = "no sound server running: system audio needs PulseAudio or PipeWire";
const char* const kNoOutput = "no default output device";
const char* const kNoThread = "could not start the capture thread";
// Small fragments keep the capture's own latency near the jitter buffer's.
constexpr double kFragmentSeconds = 0.01;

// The server's refusal of the stream, with its own reason.
std::string refusal(pa_context* context)
{
    // pa_context_errno is read when this runs, so it must be called straight after the failing
    // call, before another call sets a new error.
    return "the sound server refused the capture stream (" +
           std::string(pa_strerror(pa_context_errno(context))) + ")";
}

// The capture the default-output events report to: the one started last.
std::atomic<SystemAudio*> gListening { nullptr };
} // namespace

// Holds the PulseAudio objects of one start. Every callback gets a pointer to it as userdata, so
// it must outlive them. stop resets it only after close has joined the client's thread.
struct SystemAudio::Platform
{
    explicit Platform(SystemAudio& o) : owner(o) {}

    SystemAudio& owner;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    // Filled by the server's answers, on the client's thread under the loop's lock.
    std::string sinkName, monitorName;
    // Both the capture stream and the ring are set up at this rate.
    uint32_t sinkRate = 0;
    // Cleared before each sink query, so an answer from an earlier query cannot pass for a new
    // one.
    bool sinkFound = false;

    // Wakes the thread sleeping in pa_threaded_mainloop_wait. The waiter then checks for itself
    // whether what it waits for has happened.
    void signal() { pa_threaded_mainloop_signal(loop, 0); }

    // With the loop locked: waits until the operation has run its callback.
    void wait(pa_operation* op)
    {
        // A null operation means the request was not sent. The answer fields keep their values,
        // which on a fresh Platform are empty, so findDefaultOutput fails.
        if (op == nullptr)
            return;
        // Any callback's signal can wake this, so the state is checked again after each wake.
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(loop);
        pa_operation_unref(op);
    }

    bool connect();
    bool findDefaultOutput();
    bool record(std::string& error);
    void close();
};

namespace
{
void onContextState(pa_context*, void* userdata)
{
    static_cast<SystemAudio::Platform*>(userdata)->signal();
}

void onSuccess(pa_context*, int, void* userdata)
{
    static_cast<SystemAudio::Platform*>(userdata)->signal();
}

void onStreamState(pa_stream*, void* userdata)
{
    static_cast<SystemAudio::Platform*>(userdata)->signal();
}

void onServerInfo(pa_context*, const pa_server_info* info, void* userdata)
{
    auto* p = static_cast<SystemAudio::Platform*>(userdata);
    // With no default sink the name is empty, which findDefaultOutput takes as no output.
    p->sinkName =
        info != nullptr && info->default_sink_name != nullptr ? info->default_sink_name : "";
    p->signal();
}

void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    auto* p = static_cast<SystemAudio::Platform*>(userdata);
    // A list callback runs once with eol 0 per sink found and once more at the end of the list.
    // Only the first kind carries data.
    if (eol == 0 && info != nullptr)
    {
        p->sinkFound = true;
        p->sinkRate = info->sample_spec.rate;
        p->monitorName = info->monitor_source_name != nullptr ? info->monitor_source_name : "";
    }
    p->signal();
}

void onServerChanged(pa_context*, const pa_server_info* info, void* userdata)
{
    auto* p = static_cast<SystemAudio::Platform*>(userdata);
    const std::string now =
        info != nullptr && info->default_sink_name != nullptr ? info->default_sink_name : "";
    // Compared with the name found at start. sinkName is not updated here, so each later server
    // event reports again while the default differs, setting the same flag.
    if (now != p->sinkName)
        p->owner.defaultOutputChanged();
}

void onEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t, void* userdata)
{
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SERVER)
        return;
    // Not waited on: this runs on the loop's own thread, which must stay free to deliver the
    // answer.
    if (auto* op = pa_context_get_server_info(context, onServerChanged, userdata))
        pa_operation_unref(op);
}

void onRead(pa_stream* stream, size_t, void* userdata)
{
    auto* p = static_cast<SystemAudio::Platform*>(userdata);
    // Drains all readable data in one callback, one peeked fragment at a time.
    while (pa_stream_readable_size(stream) > 0)
    {
        const void* data = nullptr;
        size_t bytes = 0;
        // On a failed or empty peek the drain stops, and whatever is left stays readable for the
        // next callback.
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        // A hole (no data) is skipped: the reader's jitter buffer absorbs it.
        if (data != nullptr)
        {
            // The peeked bytes, interleaved stereo floats in the server's memory, are valid only
            // until pa_stream_drop.
            const CaptureBuffer buffer { 2, static_cast<unsigned>(bytes),
                                         static_cast<const float*>(data) };
            p->owner.ioProc(&buffer, 1);
        }
        // Holes are dropped too. Otherwise the next peek would return the same hole again.
        pa_stream_drop(stream);
    }
}
} // namespace

bool SystemAudio::Platform::connect()
{
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "LIRN");
    if (context == nullptr)
        return false;
    pa_context_set_state_callback(context, onContextState, this);
    // No server is spawned when none runs, so start reports kNoServer instead.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    // The caller holds the loop's lock. pa_threaded_mainloop_wait releases it while sleeping, so
    // the state callback can run.
    for (;;)
    {
        const auto state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY)
            return true;
        if (! PA_CONTEXT_IS_GOOD(state))
            return false;
        pa_threaded_mainloop_wait(loop);
    }
}

bool SystemAudio::Platform::findDefaultOutput()
{
    // The sink query needs the name that the server-info answer supplies, so the order of the two
    // queries is fixed.
    wait(pa_context_get_server_info(context, onServerInfo, this));
    if (sinkName.empty())
        return false;
    sinkFound = false;
    wait(pa_context_get_sink_info_by_name(context, sinkName.c_str(), onSinkInfo, this));
    return sinkFound && sinkRate > 0 && ! monitorName.empty();
}

bool SystemAudio::Platform::record(std::string& error)
{
    // Two channels whatever the sink has, at the sink's own rate.
    const pa_sample_spec format { PA_SAMPLE_FLOAT32NE, sinkRate, 2 };
    stream = pa_stream_new(context, "LIRN system audio", &format, nullptr);
    if (stream == nullptr)
    {
        error = refusal(context);
        return false;
    }
    pa_stream_set_state_callback(stream, onStreamState, this);
    pa_stream_set_read_callback(stream, onRead, this);
    pa_buffer_attr attr {};
    attr.maxlength = static_cast<uint32_t>(-1);
    // For example, at 48000 Hz, 10 ms is 480 frames of 8 bytes, so 3840 bytes.
    attr.fragsize = static_cast<uint32_t>(
        pa_usec_to_bytes(static_cast<pa_usec_t>(kFragmentSeconds * PA_USEC_PER_SEC), &format));
    // The monitor of the default output, named as the server named it a moment ago.
    if (pa_stream_connect_record(stream, monitorName.c_str(), &attr, PA_STREAM_ADJUST_LATENCY) < 0)
    {
        error = refusal(context);
        return false;
    }
    for (;;)
    {
        const auto state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY)
            return true;
        if (! PA_STREAM_IS_GOOD(state))
        {
            error = refusal(context);
            return false;
        }
        pa_threaded_mainloop_wait(loop);
    }
}

void SystemAudio::Platform::close()
{
    // The loop is null after a failed loop creation or after an earlier close, so a second close
    // does nothing.
    if (loop == nullptr)
        return;
    pa_threaded_mainloop_lock(loop);
    if (stream != nullptr)
    {
        // Callbacks are cleared under the lock before disconnecting, so none reaches this Platform
        // while it is taken apart.
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }
    if (context != nullptr)
    {
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
    // pa_threaded_mainloop_stop must be called with the loop unlocked.
    pa_threaded_mainloop_unlock(loop);
    // Joins the client's thread: after this no callback runs.
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
}

SystemAudio::SystemAudio() = default;

SystemAudio::~SystemAudio()
{
    stop();
    SystemAudio* self = this;
    // Clears the global only if it still points here, so a capture started later keeps receiving
    // events.
    gListening.compare_exchange_strong(self, nullptr);
}

void SystemAudio::stop()
{
    ring.running.store(false);
    deviceChanged.store(false);
    if (platform != nullptr)
        platform->close();
    // Reset only after close has joined the client's thread, so no callback can touch the freed
    // Platform.
    platform.reset();
}

bool SystemAudio::start()
{
    // A second start first tears down the first one.
    stop();
    error.clear();
    gListening.store(this);

    platform = std::make_unique<Platform>(*this);
    auto& p = *platform;
    p.loop = pa_threaded_mainloop_new();
    if (p.loop == nullptr || pa_threaded_mainloop_start(p.loop) < 0)
    {
        error = kNoThread;
        stop();
        return false;
    }

    // The lock is held for the whole setup. Callbacks run only while a wait releases it.
    pa_threaded_mainloop_lock(p.loop);
    bool ok = p.connect();
    if (! ok)
        error = kNoServer;
    // findDefaultOutput runs only when connect succeeded. Its result becomes ok.
    if (ok && ! (ok = p.findDefaultOutput()))
        error = kNoOutput;
    if (ok)
    {
        // The callback is set before subscribing, so no event arrives without a handler.
        pa_context_set_subscribe_callback(p.context, onEvent, &p);
        p.wait(pa_context_subscribe(p.context, PA_SUBSCRIPTION_MASK_SERVER, onSuccess, &p));
        // Restarted before record, because onRead can call ioProc while record's wait has released
        // the lock.
        ring.restart(p.sinkRate);
        ok = p.record(error);
    }
    if (ok)
    {
        ring.rate.store(pa_stream_get_sample_spec(p.stream)->rate);
        ring.running.store(true);
    }
    pa_threaded_mainloop_unlock(p.loop);

    // Runs after unlocking, because close takes the lock itself and stops the thread.
    if (! ok)
        stop();
    return ok;
}

void SystemAudio::ioProc(const CaptureBuffer* buffers, int count) noexcept
{
    ring.write(buffers, count, format);
}

void SystemAudio::defaultOutputChanged() noexcept
{
    // Only the capture started last, and only while it runs, raises the flag. An older capture
    // that is still alive ignores the event.
    if (gListening.load() == this && ring.running.load())
        deviceChanged.store(true);
}

} // namespace lirnsys
