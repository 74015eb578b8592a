#include "JackServer.h"

#include "WaitFor.h"

#include <jack/jack.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lirn::test
{

namespace
{
constexpr const char* kServerVariable = "JACK_DEFAULT_SERVER";
// A generous client timeout: under the sanitizers a slow first cycle must not get a client
// thrown out of the graph.
constexpr const char* kCommand[] = {
    "jackd",  "--no-realtime", "--timeout", "10000", "-d",    "dummy",
    "--rate", "48000",         "--period",  "256",   nullptr,
};

bool answers()
{
    jack_status_t status {};
    jack_client_t* probe = jack_client_open("lirn-test-probe", JackNoStartServer, &status);
    if (probe == nullptr)
        return false;
    jack_client_close(probe);
    return true;
}
} // namespace

bool JackServer::installed()
{
    return std::system("command -v jackd >/dev/null 2>&1") == 0;
}

JackServer::JackServer()
{
    if (const char* old = std::getenv(kServerVariable))
    {
        hadServer = true;
        oldServer = old;
    }
    // The server and this process's clients (the device under test) meet under this name, so
    // a JACK server the machine already runs is left alone.
    setenv(kServerVariable, ("lirn-test-" + std::to_string(getpid())).c_str(), 1);

    pid = fork();
    if (pid == 0)
    {
        // Only calls that are safe between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        execvp(kCommand[0], const_cast<char* const*>(kCommand));
        _exit(127);
    }
    if (pid < 0)
        return;
    running = waitFor([this] { return exited() || answers(); }) && ! exited();
}

JackServer::~JackServer()
{
    if (pid > 0 && ! exited())
    {
        kill(pid, SIGTERM);
        if (! waitFor([this] { return exited(); }))
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    if (hadServer)
        setenv(kServerVariable, oldServer.c_str(), 1);
    else
        unsetenv(kServerVariable);
}

bool JackServer::exited()
{
    if (pid <= 0)
        return true;
    if (waitpid(pid, nullptr, WNOHANG) != pid)
        return false;
    pid = -1;
    return true;
}

} // namespace lirn::test
