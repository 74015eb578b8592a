/*
 * Runs a throwaway pulseaudio daemon for the tests. The constructor makes a temp folder and points
 * PULSE_SERVER at the socket inside it. It then starts the daemon with HOME and XDG_RUNTIME_DIR
 * set to that folder and polls pactl up to 100 times, 50 ms apart, until the server answers. The
 * destructor kills the pid from the pid file and waits for it to exit. It then deletes the folder
 * and restores the earlier PULSE_SERVER. run and environment prefix shell commands with the same
 * three variables.
 */
#include "PulseServer.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace lirn::test
{

namespace
{
constexpr const char* kServerVariable = "PULSE_SERVER";
} // namespace

bool PulseServer::installed()
{
    // command -v exits with 0 only when the program is found on the path.
    return std::system("command -v pulseaudio >/dev/null 2>&1") == 0;
}

PulseServer::PulseServer()
{
    char pattern[] = "/tmp/lirn-pulse-XXXXXX";
    // On failure dir stays empty and running stays false, so ok() reports false.
    if (mkdtemp(pattern) == nullptr)
        return;
    dir = pattern;
    if (const char* old = std::getenv(kServerVariable))
    {
        hadServer = true;
        oldServer = old;
    }
    // Clients in this process (the capture under test) find the server through this.
    setenv(kServerVariable, ("unix:" + dir + "/pulse/native").c_str(), 1);

    // HOME too, so the server keeps its state and cookie out of the real home folder.
    const std::string start =
        environment() + "pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit "
                        "--use-pid-file=yes -L 'module-native-protocol-unix auth-anonymous=1' "
                        "-L 'module-null-sink sink_name=vsink rate=48000 channels=2' "
                        "-L module-always-sink >/dev/null 2>&1";
    // With --daemonize the command returns once the daemon has forked; a non-zero result leaves
    // running false.
    if (std::system(start.c_str()) != 0)
        return;
    for (int i = 0; i < 100 && ! running; ++i)
    {
        running = run("pactl info >/dev/null 2>&1");
        if (! running)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

PulseServer::~PulseServer()
{
    if (! dir.empty())
    {
        std::ifstream pidFile(dir + "/pulse/pid");
        long pid = 0;
        // The pid file exists because of --use-pid-file; without it nothing is killed, but the
        // folder is still removed.
        if (pidFile >> pid && pid > 0)
        {
            const auto alive = "kill -0 " + std::to_string(pid) + " 2>/dev/null";
            std::system(("kill " + std::to_string(pid) + " 2>/dev/null").c_str());
            // Gone before its folder goes: it writes there until it exits.
            for (int i = 0; i < 100 && std::system(alive.c_str()) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    if (hadServer)
        setenv(kServerVariable, oldServer.c_str(), 1);
    else
        unsetenv(kServerVariable);
}

std::string PulseServer::environment() const
{
    // Single quotes keep the folder path one shell word.
    return "HOME='" + dir + "' XDG_RUNTIME_DIR='" + dir + "' PULSE_SERVER='unix:" + dir +
           "/pulse/native' ";
}

bool PulseServer::run(const std::string& command) const
{
    return std::system((environment() + command).c_str()) == 0;
}

} // namespace lirn::test
