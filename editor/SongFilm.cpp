// A film of the loaded song by lirn-render, in a process of its own.
#include "SongFilm.h"

#include "OutsideText.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The process environment, copied into the child's so lirn-render inherits every entry but the
// report variable.
extern char** environ;

namespace
{
// lirn-render reports its progress on standard output when this is set.
constexpr const char* kReportVariable = "LIRN_PART_REPORT";
// Below the app's threads: the window's audio and drawing come first.
constexpr int kNice = 10;
constexpr const char* kMessagePrefix = "LIRN offline: ";

double seconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}
} // namespace

// Signals a running child, then waits for the reader thread, which returns only after the child
// has been reaped.
SongFilm::~SongFilm()
{
    cancel();
    if (reader.joinable())
        reader.join();
}

juce::File SongFilm::findRenderer()
{
    const auto app = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    const auto beside = app.getSiblingFile("lirn-render");
    if (beside.existsAsFile())
        return beside;
    return app.getParentDirectory().getChildFile(LIRN_RENDER_IN_BUILD);
}

bool SongFilm::start(const juce::File& renderer, const juce::StringArray& arguments,
                     juce::String& why)
{
    if (current.load() == State::running)
    {
        why = "a film of the song is under way";
        return false;
    }
    if (! renderer.existsAsFile())
    {
        why = "lirn-render is not installed beside LIRN";
        return false;
    }
    // A reader left from an ended film is joined first, because assigning a new thread over a
    // joinable one would terminate the program.
    if (reader.joinable())
        reader.join();

    // Everything the child needs is made before the fork: after it, it only calls the system.
    std::vector<std::string> args { lirn::outsideBytes(renderer.getFullPathName()) };
    for (const auto& a : arguments)
        args.push_back(lirn::outsideBytes(a));
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string report = std::string(kReportVariable) + "=1";
    std::vector<char*> env;
    // Every entry beginning with the report variable's name is dropped and one set to 1 is added,
    // so the child sees it exactly once.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, kReportVariable, std::strlen(kReportVariable)) != 0)
            env.push_back(*e);
    env.push_back(report.data());
    env.push_back(nullptr);

    int out[2];
    // Both ends close on exec; dup2 in the child makes copies on standard output and error without
    // that flag, so only those reach lirn-render.
    if (pipe2(out, O_CLOEXEC) != 0)
    {
        why = "cannot start lirn-render: " + juce::String(std::strerror(errno));
        return false;
    }
    const pid_t child = fork();
    if (child == 0)
    {
        setpriority(PRIO_PROCESS, 0, kNice);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        // The app's own files (its audio device among them) stay the app's.
        close_range(3, ~0U, 0);
        execve(argv[0], argv.data(), env.data());
        // Reached only when execve fails; follow turns status 127 with no message into
        // "lirn-render could not be run".
        _exit(127);
    }
    // The parent drops the write end, fork failure included, so the reader sees end of file once
    // the child's copies close.
    close(out[1]);
    if (child < 0)
    {
        close(out[0]);
        why = "cannot start lirn-render: " + juce::String(std::strerror(errno));
        return false;
    }
    {
        // Reset together under the lock so a cancel from here on signals the new child and is
        // judged against fresh state.
        const std::lock_guard<std::mutex> hold(lock);
        pid = child;
        lastMessage.clear();
        cancelAsked = false;
    }
    framesFilmed = 0;
    framesTotal = 0;
    started = seconds();
    current = State::running;
    reader = std::thread([this, fd = out[0]] { follow(fd); });
    return true;
}

void SongFilm::cancel()
{
    const std::lock_guard<std::mutex> hold(lock);
    // Only a child not yet reaped is signalled; cancelAsked lets follow report cancelled rather
    // than failed when SIGTERM ends it.
    if (pid > 0)
    {
        cancelAsked = true;
        kill(pid, SIGTERM);
    }
}

double SongFilm::elapsed() const
{
    return seconds() - started;
}

juce::String SongFilm::message() const
{
    const std::lock_guard<std::mutex> hold(lock);
    return lastMessage;
}

void SongFilm::clear()
{
    if (current.load() != State::running)
        current = State::idle;
}

void SongFilm::takeLine(const std::string& line)
{
    // Seven is the length of both "filmed " and "frames "; "filmed 120" stores 120, and atoi gives
    // 0 for text that is not a number.
    if (line.rfind("filmed ", 0) == 0)
        framesFilmed = std::atoi(line.c_str() + 7);
    else if (line.rfind("frames ", 0) == 0)
        framesTotal = std::atoi(line.c_str() + 7);
    else if (line.rfind(kMessagePrefix, 0) == 0)
    {
        const std::lock_guard<std::mutex> hold(lock);
        lastMessage = lirn::outsideText(line.c_str() + std::strlen(kMessagePrefix));
    }
}

void SongFilm::follow(int fd)
{
    std::string pending;
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(n));
        // One read may hold several lines or part of one; whole lines are handed on and the tail
        // waits for the next read.
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n'))
        {
            takeLine(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
    close(fd);
    // Output that ends without a newline is still taken as a last line.
    if (! pending.empty())
        takeLine(pending);

    // Reaped under the lock, so a cancel never signals a number the system has given away.
    const std::lock_guard<std::mutex> hold(lock);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    pid = -1;
    // Success is exit status 0 only; any other exit, or death by a signal, is cancelled if a
    // cancel was asked and failed otherwise.
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && lastMessage.isEmpty())
        lastMessage = "lirn-render could not be run";
    current = ok ? State::saved : (cancelAsked ? State::cancelled : State::failed);
}

juce::String songFilmMessage(int filmed, int total, double elapsed)
{
    // Nothing is divided until both counts are known; 300 of 1200 frames after 60 s gives done
    // 0.25 and left 0.75 × 60 / 0.25 = 180 s, shown as "25 %, 3:00 left".
    if (total <= 0 || filmed <= 0)
        return "filming the song...  STOP cancels";
    const double done = juce::jlimit(0.0, 1.0, filmed / static_cast<double>(total));
    const int left = juce::roundToInt((1.0 - done) * elapsed / done);
    return "filming the song: " + juce::String(juce::roundToInt(done * 100.0)) + " %, " +
           juce::String(left / 60) + ":" + juce::String(left % 60).paddedLeft('0', 2) +
           " left  STOP cancels";
}
