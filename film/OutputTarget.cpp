/*
 * Checks a path the user named for an output before anything is written there. outputTarget
 * follows a symbolic link to the file it names. It then refuses a directory, a file that is not
 * regular, the input file itself, an existing file that cannot be written, or a folder that cannot
 * be written. filmTarget first requires a film extension, which filmContainer looks up in the
 * small table of extensions, then applies the same checks.
 */
#include "OutputTarget.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace lirnfilm
{
namespace
{
struct Extension
{
    const char* text;
    FilmContainer container;
};
constexpr Extension kFilmExtensions[] = { { ".mp4", FilmContainer::mp4 },
                                          { ".mov", FilmContainer::mov } };

std::string systemError(int code)
{
    std::string text = std::strerror(code);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    // Examples: "a/b" gives "a", "/b" gives "/", and a bare "b" gives "." so the current folder is
    // checked.
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

bool sameFile(const struct stat& a, const std::string& other)
{
    struct stat b
    {
    };
    // Comparing device and inode catches a hard link or another spelling of the same file; an
    // empty input never matches.
    return ! other.empty() && ::stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}
} // namespace

OutputTarget outputTarget(const std::string& path, const std::string& input)
{
    OutputTarget t;
    t.path = path;
    struct stat link
    {
    };
    // lstat sees the link itself rather than its file; realpath then fails for a link whose file
    // is gone.
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    {
        char real[PATH_MAX];
        if (::realpath(path.c_str(), real) == nullptr)
        {
            t.error = "a link to nothing";
            return t;
        }
        t.path = real;
    }

    struct stat info
    {
    };
    if (::stat(t.path.c_str(), &info) == 0)
    {
        // A path that exists must pass every check, and then its folder is checked too.
        if (S_ISDIR(info.st_mode))
            t.error = "is a directory";
        else if (! S_ISREG(info.st_mode))
            t.error = "not a regular file";
        else if (sameFile(info, input))
            t.error = "is the input file";
        else if (::access(t.path.c_str(), W_OK) != 0)
            t.error = "permission denied";
        if (! t.error.empty())
            return t;
    }
    else if (errno != ENOENT)
    {
        t.error = systemError(errno);
        return t;
    }
    if (::access(folderOf(t.path).c_str(), W_OK) != 0)
        t.error = "the folder does not exist or is not writable";
    return t;
}

FilmContainer filmContainer(const std::string& path)
{
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name, so "a.b/c" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return FilmContainer::none;
    std::string extension = path.substr(dot);
    // Lowered first so ".MOV" and ".Mp4" match too.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& e : kFilmExtensions)
        if (extension == e.text)
            return e.container;
    return FilmContainer::none;
}

OutputTarget filmTarget(const std::string& out, const std::string& input)
{
    if (filmContainer(out) == FilmContainer::none)
    {
        OutputTarget t;
        t.path = out;
        t.error = "a film's name must end in .mp4 or .mov";
        return t;
    }
    return outputTarget(out, input);
}

} // namespace lirnfilm
