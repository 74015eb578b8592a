/*
 * Replaces a file as one step. Links are resolved and the target is checked with stat and access.
 * The bytes then go to a mkstemp file in the same folder, which takes the old file's mode and is
 * renamed over the target.
 */
#include "OutputFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace lirn::still
{
namespace
{
// Reads errno, so it must run before any later call can change it.
juce::String systemError()
{
    return juce::String(std::strerror(errno)).toLowerCase();
}

// The file a link points at, so the link itself survives the rename.
std::string resolved(const juce::File& file)
{
    // realpath fails on a file that does not exist yet, so a new file keeps the path as given.
    char real[PATH_MAX];
    const std::string path = file.getFullPathName().toStdString();
    return ::realpath(path.c_str(), real) != nullptr ? std::string(real) : path;
}

// mode is set only for an existing, writable regular file; otherwise the caller's value is kept.
juce::String whyNot(const std::string& path, mode_t& mode)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) == 0)
    {
        if (S_ISDIR(info.st_mode))
            return "is a directory";
        if (! S_ISREG(info.st_mode))
            return "not a regular file";
        if (::access(path.c_str(), W_OK) != 0)
            return "permission denied";
        mode = info.st_mode & 07777;
    }
    else if (errno != ENOENT)
        return systemError();
    // The folder is checked for existing files too, because the rename writes to the folder.
    const auto folder = juce::File(path).getParentDirectory().getFullPathName().toStdString();
    if (::access(folder.c_str(), W_OK) != 0)
        return "the folder does not exist or is not writable";
    return {};
}

bool writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as failure, so the loop cannot spin forever.
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
} // namespace

juce::String whyNotReplaceable(const juce::File& file)
{
    mode_t mode = 0;
    return whyNot(resolved(file), mode);
}

bool replaceFile(const juce::File& file, const void* data, size_t size, juce::String& error)
{
    const std::string target = resolved(file);
    // umask can be read only by setting it, so it is restored at once; a mask of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_t mode = 0666 & ~mask; // a new file's mode; a replaced file keeps its own
    error = whyNot(target, mode);
    if (error.isNotEmpty())
        return false;

    const juce::File t(target);
    // mkstemp fills in the XXXXXX in place, which is why a mutable string is used. The file sits
    // in the same folder so the rename stays on one file system.
    std::string temp =
        (t.getParentDirectory().getFullPathName() + "/." + t.getFileName() + ".XXXXXX")
            .toStdString();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
    {
        error = "cannot create a file beside it: " + systemError();
        return false;
    }
    // The first failure's message is kept; later steps still close the descriptor.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, data, size);
    if (! ok)
        error = systemError();
    // A full disk can show only at the close.
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        error = systemError();
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0)
    {
        ok = false;
        error = systemError();
    }
    // Every failure after mkstemp removes the temporary file.
    if (! ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace lirn::still
