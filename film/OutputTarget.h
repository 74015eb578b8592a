#pragma once

#include <string>

namespace lirnfilm
{

/** Where a new output named `path` is written and why it may not be, shared by every command that
    writes a file the user named (films and stills alike). */
struct OutputTarget
{
    /** The file written: a symbolic link is followed to the file it names, so the link stays
        and its file is replaced; otherwise the path itself. */
    std::string path;
    /** Empty when `path` may be replaced; otherwise one line: it must be a regular file that may
        be written, or absent, in a folder that may be written, and not the input itself. */
    std::string error;
};

/** The target of `path`, refused when it is the same file as `input` (any spelling of it, a link
    or a hard link to it); `input` may be empty. */
OutputTarget outputTarget(const std::string& path, const std::string& input);

/** Whether a film named `path` is MPEG-4 with AAC (".mp4"), QuickTime with PCM (".mov") or
    neither; the extension in any case. */
enum class FilmContainer
{
    none,
    mp4,
    mov
};
FilmContainer filmContainer(const std::string& path);

/** The target of a film named `out` made from `input`: the output rules above, and a name that
    ends in ".mp4" or ".mov". Shared by lirn-render and the app's offline mode. */
OutputTarget filmTarget(const std::string& out, const std::string& input);

} // namespace lirnfilm
