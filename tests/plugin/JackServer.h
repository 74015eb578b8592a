#pragma once

#include <string>
#include <sys/types.h>

namespace lirn::test
{

/** A private JACK server on the dummy back end at 48 kHz, with two capture and two playback
    ports ("system"), run as a child of the test under a name of its own. This process's JACK
    clients are pointed at it while it lives. It is stopped at the end, and dies with the test
    process if that ends first. */
class JackServer
{
public:
    /** True when the jackd program is installed. */
    static bool installed();

    JackServer();
    ~JackServer();

    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    /** The server answers a client. */
    bool ok() const { return running; }

private:
    bool exited();

    pid_t pid = -1;
    std::string oldServer;
    bool hadServer = false, running = false;
};

} // namespace lirn::test
