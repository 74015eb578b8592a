#include "PartRuns.h"

#include "ExitStatus.h"
#include "FilmFile.h"
#include "FilmJoin.h"
#include "OutputTarget.h"
#include "OutsideText.h"
#include "RenderProgress.h"
#include "RenderReport.h"

#include "AudioFileOpen.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace lirn::render
{
namespace
{
// Set in the environment of a run started by another process (a part, or the app's film of a
// song): it then reports its progress to that process.
constexpr const char* kReportVariable = "LIRN_PART_REPORT";
constexpr double kReportInterval = 0.25;
constexpr int kPollMs = 250;
// Parts start a renderer, decode their audio and run their lead-in: below this length a film
// is made faster in one process.
constexpr double kShortestSplitSeconds = 8.0;
constexpr int kMostJobs = 16;
constexpr size_t kKeptMessage = 4096;

// What a signal handler needs, kept where it can read it without allocating.
constexpr int kMaxParts = 256;
pid_t partPids[kMaxParts];
char partPaths[kMaxParts][PATH_MAX];
char partFolder[PATH_MAX];
volatile std::sig_atomic_t partCount = 0;

void removeParts() noexcept
{
    for (int i = 0; i < partCount; ++i)
        unlink(partPaths[i]);
    lirnfilm::removeUnfinishedFilm();
    if (partFolder[0] != '\0')
        rmdir(partFolder);
}

void endParts(int signal)
{
    for (int i = 0; i < partCount; ++i)
        if (partPids[i] > 0)
            kill(partPids[i], SIGTERM);
    // Each part removes its own unfinished file as it ends; then the folder is empty.
    for (int i = 0; i < partCount; ++i)
        if (partPids[i] > 0)
            waitpid(partPids[i], nullptr, 0);
    removeParts();
    ::raise(signal);
}

// The parts folder of a run killed outright stays; the next run into the same film removes those
// of its pattern that nothing has touched for this long (a part being written changes all the
// time).
constexpr time_t kStaleSeconds = 60;

// Removes `folder` and the files in it when none of them has changed since `before`.
void removeIfStale(const std::string& folder, time_t before)
{
    std::vector<std::string> files;
    struct stat info
    {
    };
    if (stat(folder.c_str(), &info) != 0 || info.st_mtime >= before)
        return;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const auto path = folder + "/" + name;
            if (lstat(path.c_str(), &info) != 0 || ! S_ISREG(info.st_mode) ||
                info.st_mtime >= before)
            {
                closedir(dir);
                return;
            }
            files.push_back(path);
        }
        closedir(dir);
    }
    for (const auto& file : files)
        unlink(file.c_str());
    rmdir(folder.c_str());
}

// The stale parts folders of the film at `target`, named as this run names its own.
void removeStaleParts(const std::string& target)
{
    const auto slash = target.find_last_of('/');
    const auto folder = target.substr(0, slash + 1);
    const auto prefix = "." + target.substr(slash + 1) + ".parts-";
    const time_t before = time(nullptr) - kStaleSeconds;
    std::vector<std::string> found;
    if (DIR* dir = opendir(folder.empty() ? "." : folder.c_str()))
    {
        while (const dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
                found.push_back(folder + name);
        }
        closedir(dir);
    }
    for (const auto& stale : found)
        removeIfStale(stale, before);
}

double seconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

// The last line a part wrote on standard error, without its program's prefix.
juce::String lastLine(const std::string& message)
{
    auto text = outsideText(message.data(), message.size()).trimEnd();
    text = text.fromLastOccurrenceOf("\n", false, false);
    return text.startsWith("LIRN offline: ") ? text.substring(14) : text;
}

// One part's process and what it said.
struct Part
{
    pid_t pid = -1;
    int out = -1, err = -1;
    std::string pending, message;
    int filmed = 0;
    juce::String renderer;
    /** Set once the process has ended and been waited for: its exit status, or why it failed. */
    bool ended = false;
    int status = 0;
    juce::String failure;
};

// Waits for a part whose outputs have closed (at once, or until it ends with `wait`).
void reap(Part& part, bool wait)
{
    if (part.ended || part.pid <= 0)
        return;
    int how = 0;
    pid_t r = 0;
    while ((r = waitpid(part.pid, &how, wait ? 0 : WNOHANG)) < 0 && errno == EINTR)
    {
    }
    if (r != part.pid)
        return;
    part.ended = true;
    if (WIFEXITED(how))
        part.status = WEXITSTATUS(how);
    else
        part.status = tools::kExitFailure;
    if (WIFSIGNALED(how))
        part.failure = "a part ended on signal " + juce::String(WTERMSIG(how)) + " (" +
                       juce::String(strsignal(WTERMSIG(how))) + ")";
    else if (part.status != 0)
        part.failure = lastLine(part.message);
}

// The arguments of part `index`: the run's own, writing the part instead of the film.
std::vector<std::string> partArguments(const Options& o, int index, int count,
                                       const std::string& path)
{
    std::vector<std::string> args { "lirn-render" };
    for (int i = 0; i < o.arguments.size(); ++i)
    {
        const auto& a = o.arguments[i];
        if (a == "--out" || a == "--jobs")
        {
            ++i;
            continue;
        }
        args.push_back(outsideBytes(a));
    }
    args.insert(args.end(),
                { "--out", path, "--part", std::to_string(index) + "/" + std::to_string(count) });
    return args;
}

bool spawnPart(Part& part, const std::vector<std::string>& args)
{
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return false;
    if (pipe2(err, O_CLOEXEC) != 0)
    {
        close(out[0]);
        close(out[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env;
    const std::string report = std::string(kReportVariable) + "=1";
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, kReportVariable, std::strlen(kReportVariable)) != 0)
            env.push_back(*e);
    env.push_back(const_cast<char*>(report.c_str()));
    env.push_back(nullptr);
    const int r =
        posix_spawn(&part.pid, "/proc/self/exe", &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    part.out = out[0];
    part.err = err[0];
    if (r != 0)
    {
        part.pid = -1;
        close(part.out);
        close(part.err);
        part.out = part.err = -1;
    }
    return r == 0;
}

// Reads what a part wrote on `fd`; false once it has closed it.
bool drain(Part& part, int& fd, bool report)
{
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR)
        return true;
    if (n <= 0)
    {
        close(fd);
        fd = -1;
        return false;
    }
    if (! report)
    {
        part.message.append(buffer, static_cast<size_t>(n));
        if (part.message.size() > kKeptMessage)
            part.message.erase(0, part.message.size() - kKeptMessage);
        return true;
    }
    part.pending.append(buffer, static_cast<size_t>(n));
    for (auto end = part.pending.find('\n'); end != std::string::npos;
         end = part.pending.find('\n'))
    {
        const auto line = part.pending.substr(0, end);
        part.pending.erase(0, end + 1);
        if (line.rfind("renderer ", 0) == 0)
            part.renderer = outsideText(line.c_str() + 9);
        else if (line.rfind("filmed ", 0) == 0)
            part.filmed = std::atoi(line.c_str() + 7);
    }
    return true;
}

// Follows the parts until every one has ended; the status of the first that failed, or 0.
int follow(std::vector<Part>& parts, const Options& o, juce::String& failure)
{
    std::unique_ptr<Progress> progress;
    std::unique_ptr<PartReport> report;
    const Part* firstFailure = nullptr;
    for (;;)
    {
        std::vector<pollfd> fds;
        std::vector<std::pair<size_t, bool>> owners;
        for (size_t i = 0; i < parts.size(); ++i)
            for (const bool report : { true, false })
                if (const int fd = report ? parts[i].out : parts[i].err; fd >= 0)
                {
                    fds.push_back({ fd, POLLIN, 0 });
                    owners.emplace_back(i, report);
                }
        if (fds.empty())
            break;
        if (poll(fds.data(), fds.size(), kPollMs) < 0 && errno != EINTR)
            break;
        for (size_t f = 0; f < fds.size(); ++f)
            if (fds[f].revents != 0)
            {
                auto& part = parts[owners[f].first];
                drain(part, owners[f].second ? part.out : part.err, owners[f].second);
            }
        // A part that failed ends the others: the film cannot be joined without it.
        for (auto& part : parts)
            if (part.out < 0 && part.err < 0 && ! part.ended)
            {
                reap(part, true);
                if (part.status != 0 && firstFailure == nullptr)
                    firstFailure = &part;
                if (part.status != 0)
                    for (const auto& other : parts)
                        if (! other.ended && other.pid > 0)
                            kill(other.pid, SIGTERM);
            }
        if (progress == nullptr && parts.front().renderer.isNotEmpty())
        {
            progress = std::make_unique<Progress>(o.film.totalFrames, "frames", o.film.fps,
                                                  parts.front().renderer);
            report = std::make_unique<PartReport>(o, parts.front().renderer);
        }
        if (progress != nullptr)
        {
            int filmed = 0;
            for (const auto& part : parts)
                filmed += part.filmed;
            progress->show(filmed);
            report->show(filmed);
        }
    }
    if (progress != nullptr)
        progress->finish();

    for (auto& part : parts)
    {
        reap(part, true);
        if (part.status != 0 && firstFailure == nullptr)
            firstFailure = &part;
    }
    // The first part to fail says why; the others ended because it did.
    if (firstFailure == nullptr)
        return 0;
    failure = firstFailure->failure;
    return firstFailure->status;
}
} // namespace

int chooseJobs(const Options& o)
{
    if (o.partCount > 0)
        return 1;
    const int64_t run = lirnfilm::runFrames(o.film.fps);
    const int runs = static_cast<int>((o.film.totalFrames + run - 1) / run);
    if (o.jobs > 0)
        return std::clamp(std::min(o.jobs, kMostJobs), 1, std::max(runs, 1));
    if (o.film.totalFrames < kShortestSplitSeconds * o.film.fps)
        return 1;
    const int cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    return std::clamp(std::min(cores, kMostJobs), 1, std::max(runs, 1));
}

int renderInParts(const Options& o, int jobs)
{
    const auto target = lirnfilm::filmTarget(systemPath(fileFromArgument(o.film.out)),
                                             systemPath(fileFromArgument(o.film.input)));
    if (! target.error.empty())
        return complain(tools::kExitBadInput,
                        o.film.out + ": " + outsideText(target.error.c_str()));

    removeStaleParts(target.path);
    const auto slash = target.path.find_last_of('/');
    std::string folder =
        target.path.substr(0, slash + 1) + "." + target.path.substr(slash + 1) + ".parts-XXXXXX";
    if (folder.size() >= PATH_MAX || mkdtemp(folder.data()) == nullptr)
        return complain(tools::kExitBadInput, o.film.out + ": cannot write beside it: " +
                                                  juce::String(std::strerror(errno)));
    std::strcpy(partFolder, folder.c_str());
    lirnfilm::onEndingSignals(endParts, SA_RESETHAND);

    std::vector<Part> parts(static_cast<size_t>(std::min(jobs, kMaxParts)));
    std::vector<std::string> paths;
    juce::String failure;
    int status = 0;
    for (size_t k = 0; k < parts.size(); ++k)
    {
        paths.push_back(folder + "/part-" + std::to_string(k + 1) + ".mov");
        std::strcpy(partPaths[k], paths.back().c_str());
        if (! spawnPart(parts[k], partArguments(o, static_cast<int>(k) + 1,
                                                static_cast<int>(parts.size()), paths.back())))
        {
            failure = "cannot start a part: " + juce::String(std::strerror(errno));
            status = tools::kExitFailure;
            parts.resize(k);
            break;
        }
        partPids[k] = parts[k].pid;
        partCount = static_cast<int>(k) + 1;
    }
    if (status != 0)
        for (auto& part : parts)
            kill(part.pid, SIGTERM);
    if (const int ended = follow(parts, o, failure); status == 0)
        status = ended;

    lirnfilm::JoinResult joined;
    if (status == 0)
    {
        joined = lirnfilm::joinParts(paths, target.path,
                                     o.mp4 ? lirnfilm::FilmKind::mp4 : lirnfilm::FilmKind::mov);
        if (! joined.error.empty())
        {
            status = tools::kExitFailure;
            failure = outsideText(joined.error.c_str());
        }
    }
    removeParts();
    partCount = 0;
    partFolder[0] = '\0';
    if (status != 0)
        return complain(status, failure.isEmpty() ? juce::String("a part failed") : failure);
    reportWritten(o.film.out);
    return 0;
}

PartReport::PartReport(const Options& o, const juce::String& renderer)
    : on(std::getenv(kReportVariable) != nullptr), first(o.film.firstFrame)
{
    if (on)
    {
        const int end = o.film.endFrame > 0 ? o.film.endFrame : o.film.totalFrames;
        std::printf("frames %d\nrenderer %s\n", end - first, renderer.toRawUTF8());
        std::fflush(stdout);
    }
}

void PartReport::show(int framesRun)
{
    const double now = seconds();
    if (! on || now - lastShown < kReportInterval)
        return;
    lastShown = now;
    std::printf("filmed %d\n", std::max(framesRun - first, 0));
    std::fflush(stdout);
}

} // namespace lirn::render
