#pragma once

#include <string>

namespace lirn::test
{

/** A private user-mode PulseAudio with a 48 kHz null sink "vsink" as the default output, in a
    scratch folder of its own. This process's sound-server clients are pointed at it while it
    lives; it is stopped and its folder removed at the end. */
class PulseServer
{
public:
    /** True when the pulseaudio program is installed. */
    static bool installed();

    PulseServer();
    ~PulseServer();

    /** The server answers. */
    bool ok() const { return running; }
    /** Runs a shell command with this server as its sound server; true when it exits with 0. */
    bool run(const std::string& command) const;
    /** The same environment, as a prefix for a shell command. */
    std::string environment() const;
    /** A folder for test files that goes with the server. */
    const std::string& folder() const { return dir; }

private:
    std::string dir, oldServer;
    bool hadServer = false, running = false;
};

} // namespace lirn::test
