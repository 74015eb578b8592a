#include "DeveloperFiles.h"

#include "RegularFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace lirnfilm
{
namespace
{
// The folder, made component by component; empty when there is no home to put it in.
std::string developerFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::string base;
    // The XDG rule: a relative value is ignored.
    if (state != nullptr && state[0] == '/')
        base = state;
    else if (home != nullptr && home[0] == '/')
        base = std::string(home) + "/.local/state";
    else
        return {};
    const std::string folder = base + "/LIRN";
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
    {
        const auto part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return {};
        if (slash == std::string::npos)
            break;
    }
    return folder;
}

void write(const char* name, const void* data, size_t size, bool append)
{
    if (! developerFilesOn())
        return;
    const auto folder = developerFolder();
    if (folder.empty())
        return;
    const auto path = folder + "/" + name;
    // A FIFO opens at once without a reader waiting, and is then refused with anything else
    // that is not a regular file.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY |
                              (append ? O_APPEND : 0),
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    struct stat info
    {
    };
    // A developer's log is best effort: a short write is not worth a message.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (append || ::ftruncate(fd, 0) == 0))
        lirn::writeAll(fd, data, size);
    ::close(fd);
}
} // namespace

bool developerFilesOn()
{
    return std::getenv("LIRN_SYSLOG") != nullptr;
}

void appendDeveloperFile(const char* name, const void* data, size_t size)
{
    write(name, data, size, true);
}

void replaceDeveloperFile(const char* name, const void* data, size_t size)
{
    write(name, data, size, false);
}

} // namespace lirnfilm
