#include "FilmFile.h"

#include "DeveloperFiles.h"
#include "RegularFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lirnfilm
{
namespace
{
constexpr int kMaxNumberedNames = 999;

// The film being written, kept where a signal handler can read it without allocating; the flag
// is lock-free, so reading it there is safe.
char unfinishedPath[PATH_MAX];
std::atomic<bool> hasUnfinished { false };
static_assert(std::atomic<bool>::is_always_lock_free);

void setUnfinished(const char* path)
{
    hasUnfinished = false;
    if (std::strlen(path) >= sizeof(unfinishedPath))
        return;
    std::strcpy(unfinishedPath, path);
    hasUnfinished = true;
}

// The process's umask, read without changing it (umask() itself would race other threads).
mode_t currentUmask()
{
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re"))
    {
        char line[256];
        while (std::fgets(line, sizeof(line), status) != nullptr)
        {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1)
            {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return mask;
}

void splitPath(const std::string& path, std::string& folder, std::string& name)
{
    const auto slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// "folder/name 3.ext" for n = 3.
std::string numbered(const std::string& path, int n)
{
    std::string folder, name;
    splitPath(path, folder, name);
    const auto dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    return (folder == "/" ? "" : folder) + "/" + stem + " " + std::to_string(n) + ext;
}

// 0 when moved, else errno; never replaces an existing file.
int renameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without the flag: a hard link fails on an existing name too.
    if (link(from.c_str(), to.c_str()) != 0)
        return errno;
    unlink(from.c_str());
    return 0;
}
} // namespace

std::string createTemporaryBeside(const std::string& finalPath, std::string& error)
{
    std::string temporary;
    const int fd = lirn::createHiddenBeside(finalPath, temporary);
    if (fd < 0)
    {
        std::string folder, name;
        splitPath(finalPath, folder, name);
        error = "cannot write to " + folder + ": " + std::strerror(errno);
        return {};
    }
    close(fd);
    setUnfinished(temporary.c_str());
    return temporary;
}

std::string moveIntoPlace(const std::string& temporary, const std::string& finalPath, bool replace,
                          std::string& error)
{
    // mkostemp made it private; a film is an ordinary file of its owner.
    chmod(temporary.c_str(), 0666 & ~currentUmask());
    // Once this returns the file is in place or removed: a signal then has nothing to remove.
    struct Settled
    {
        ~Settled() { hasUnfinished = false; }
    } settled;
    if (replace)
    {
        if (std::rename(temporary.c_str(), finalPath.c_str()) == 0)
            return finalPath;
        error = std::string("could not finish the film: ") + std::strerror(errno);
        unlink(temporary.c_str());
        return {};
    }
    for (int n = 1; n <= kMaxNumberedNames; ++n)
    {
        const std::string target = n == 1 ? finalPath : numbered(finalPath, n);
        const int failure = renameNoReplace(temporary, target);
        if (failure == 0)
            return target;
        if (failure != EEXIST)
        {
            error = std::string("could not finish the film: ") + std::strerror(failure);
            break;
        }
    }
    if (error.empty())
        error = "could not finish the film: no free file name";
    unlink(temporary.c_str());
    return {};
}

void removeUnfinishedFilm() noexcept
{
    if (hasUnfinished.exchange(false))
        unlink(unfinishedPath);
}

void onEndingSignals(void (*handler)(int), int flags)
{
    for (const int signal : { SIGINT, SIGTERM, SIGHUP, SIGXFSZ })
    {
        struct sigaction old
        {
        };
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action
        {
        };
        action.sa_handler = handler;
        action.sa_flags = flags;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

namespace
{
void endOnSignal(int signal)
{
    removeUnfinishedFilm();
    // The default action was restored on entry: raised again, the signal ends the program with
    // its usual status once this returns.
    ::raise(signal);
}
} // namespace

void removeUnfinishedFilmOnSignals()
{
    onEndingSignals(endOnSignal, SA_RESETHAND);
}

void logLine(const char* format, ...)
{
    if (! developerFilesOn())
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (n > 0)
        appendDeveloperFile("film.log", line,
                            static_cast<size_t>(std::min(n, static_cast<int>(sizeof(line)) - 1)));
}

} // namespace lirnfilm
