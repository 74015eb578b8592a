#include "UpdateRequests.h"

#include "GuardedJson.h"
#include "OutsideText.h"

namespace
{
constexpr int kOk = 200;
} // namespace

UpdateRequests::~UpdateRequests()
{
    {
        const std::lock_guard<std::mutex> hold(lock);
        stopping = true;
        if (stream != nullptr)
            stream->cancel();
    }
    if (worker.joinable())
        worker.join();
}

int UpdateRequests::request(const juce::URL& url, const juce::String& headers, int timeoutMs)
{
    std::thread finished;
    int id = 0;
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (inFlight)
            return lastId;
        id = ++lastId;
        inFlight = true;
        answer = {};
        finished = std::move(worker);
    }
    // The last request's thread has left its work; joining it only collects it.
    if (finished.joinable())
        finished.join();
    worker = std::thread([this, url, headers, timeoutMs] { run(url, headers, timeoutMs); });
    return id;
}

std::optional<UpdateRequests::Answer> UpdateRequests::answerOf(int id)
{
    const std::lock_guard<std::mutex> hold(lock);
    if (id != lastId)
        return Answer {};
    if (inFlight)
        return std::nullopt;
    return answer;
}

void UpdateRequests::run(const juce::URL& url, const juce::String& headers, int timeoutMs)
{
    juce::Thread::setCurrentThreadName("LIRN update check");
    // No redirects: a redirect could leave https.
    juce::WebInputStream in(url, false);
    in.withExtraHeaders(headers).withConnectionTimeout(timeoutMs).withNumRedirectsToFollow(0);
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (stopping)
        {
            inFlight = false;
            return;
        }
        stream = &in;
    }

    Answer got;
    // A stalled request also "connects"; only a status line means the server answered.
    if (in.connect(nullptr) && in.getStatusCode() > 0)
    {
        got = { true, in.getStatusCode(), {} };
        // Only a 200's body is an answer. Anything longer than the parser takes is refused
        // anyway: read no further.
        juce::MemoryBlock block;
        if (got.status == kOk)
            in.readIntoMemoryBlock(block, static_cast<ssize_t>(lirn::kJsonMaxBytes) + 1);
        // Checked as bytes: JUCE's conversion reads past the end of malformed UTF-8.
        if (lirn::isValidUtf8(block.getData(), block.getSize()))
            got.text = juce::String::fromUTF8(static_cast<const char*>(block.getData()),
                                              static_cast<int>(block.getSize()));
    }

    const std::lock_guard<std::mutex> hold(lock);
    stream = nullptr;
    answer = got;
    inFlight = false;
}
