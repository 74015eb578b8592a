/*
 * Checks an output path against the shared output rules and replaces a file through a hidden
 * temporary file beside it. whyNotReplaceable only passes on the check's error. replaceFile runs
 * the same check without an input, then creates, sets the mode, writes, closes and renames in that
 * order. The temporary file is unlinked on any failure, so the target holds either its old bytes
 * or all the new ones.
 */
#include "OutputFile.h"

#include "OutputTarget.h"
#include "OutsideText.h"
#include "RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace lirn::tools
{
namespace
{
juce::String systemError()
{
    return juce::String(std::strerror(errno)).toLowerCase();
}
} // namespace

juce::String whyNotReplaceable(const juce::File& file, const juce::String& input)
{
    return juce::String::fromUTF8(
        lirnfilm::outputTarget(systemPath(file), outsideBytes(input)).error.c_str());
}

bool replaceFile(const juce::File& file, const void* data, size_t size, juce::String& error)
{
    const auto checked = lirnfilm::outputTarget(systemPath(file), {});
    error = juce::String::fromUTF8(checked.error.c_str());
    if (error.isNotEmpty())
        return false;
    const std::string& target = checked.path;
    // The umask can only be read by setting it, so it is set to 0 and restored at once; a mask of
    // 022 gives a new file 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A new file's mode; a replaced file keeps its own.
    struct stat info
    {
    };
    const mode_t mode = ::stat(target.c_str(), &info) == 0 ? info.st_mode & 07777 : 0666 & ~mask;

    std::string temp;
    const int fd = lirn::createHiddenBeside(target, temp);
    if (fd < 0)
    {
        error = "cannot create a file beside it: " + systemError();
        return false;
    }
    bool ok = ::fchmod(fd, mode) == 0 && lirn::writeAll(fd, data, size);
    if (! ok)
        error = systemError();
    // A full disk can show only at the close.
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        error = systemError();
    }
    // The rename runs only when the mode, the write and the close all succeeded.
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0)
    {
        ok = false;
        error = systemError();
    }
    if (! ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace lirn::tools
