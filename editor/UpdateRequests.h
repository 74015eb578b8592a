#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <optional>
#include <thread>

/** The update requests of every editor in this process, one at a time on a joinable thread.
    Held through a juce::SharedResourcePointer: when the last editor closes, a request in flight
    is cancelled and its thread joined while JUCE, and the plug-in's code, are still there. */
class UpdateRequests
{
public:
    /** What a request brought back: the status and, for a 200, the answer's text, cut one byte
        past the largest answer that is parsed and left empty when it is not UTF-8; or nothing
        (`arrived` false) when no status line came. */
    struct Answer
    {
        bool arrived = false;
        int status = 0;
        juce::String text;
    };

    UpdateRequests() = default;
    ~UpdateRequests();

    /** Starts a GET of `url` unless a request is in flight. Either way returns the number of
        the request whose answer serves the caller. */
    int request(const juce::URL& url, const juce::String& headers, int timeoutMs);

    /** The answer of request `id` once it is in, nothing while it is in flight. An answer that
        a later request has replaced reads as not arrived. */
    std::optional<Answer> answerOf(int id);

private:
    void run(const juce::URL& url, const juce::String& headers, int timeoutMs);

    std::mutex lock;
    int lastId = 0;
    bool inFlight = false;
    bool stopping = false;
    Answer answer;
    juce::WebInputStream* stream = nullptr;
    // Started and joined on the message thread only.
    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE(UpdateRequests)
};
