/*
 * Reads and writes files with POSIX calls, for callers that must not hang on odd files.
 * openRegularFile checks the opened descriptor, not the path, and only then hands ownership of it
 * to a DescriptorStream. readRegularFile drains that stream into memory. createHiddenBeside first
 * sweeps away stale temporaries of the same pattern that isLeftoverOf and removeLeftovers
 * recognise, then makes a new one with mkostemp. writeAll fills it.
 */
#include "RegularFile.h"

#include "OutsideText.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lirn
{
namespace
{
// ENOENT, EISDIR and EACCES get the fixed words the header lists; any other code gets the system's
// message in lower case.
juce::String systemError(int code)
{
    switch (code)
    {
        case ENOENT: return "no such file";
        case EISDIR: return "is a directory";
        case EACCES: return "permission denied";
        default: return juce::String(std::strerror(code)).toLowerCase();
    }
}

// Reads from a descriptor this stream owns; positions are its own, so no one else moves them.
class DescriptorStream final : public juce::InputStream
{
public:
    DescriptorStream(int descriptor, juce::int64 size) : fd(descriptor), length(size) {}
    ~DescriptorStream() override { ::close(fd); }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    // Seeking never fails: a target outside 0 to length is clamped to the nearest end.
    bool setPosition(juce::int64 newPosition) override
    {
        position = juce::jlimit<juce::int64>(0, length, newPosition);
        return true;
    }

    int read(void* destination, int maxBytes) override
    {
        if (maxBytes <= 0 || position >= length)
            return 0;
        for (;;)
        {
            // pread takes the offset explicitly, so the descriptor's own file offset never moves,
            // and position alone tracks the stream. An interrupted call is retried; an error or
            // end of file reads as 0 bytes.
            const ssize_t n = ::pread(fd, destination, static_cast<size_t>(maxBytes), position);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return 0;
            position += n;
            return static_cast<int>(n);
        }
    }

private:
    const int fd;
    const juce::int64 length;
    juce::int64 position = 0;
};

// A hidden temporary still being written is changed more often than this.
constexpr std::time_t kLeftoverAgeSeconds = 60;
// Taken once, at static initialisation, so every sweep in this process uses the same cutoff.
const std::time_t runStart = std::time(nullptr);

// ".NAME.XXXXXX" with six characters as mkstemp picks them.
bool isLeftoverOf(const std::string& entry, const std::string& name)
{
    // For example, name "a.json" (6 characters) gives prefix 8, and ".a.json.Ab12Cd" matches: its
    // length is 14, '.' sits at index 7, and 6 alphanumerics follow.
    const size_t prefix = name.size() + 2;
    if (entry.size() != prefix + 6 || entry[0] != '.' || entry.compare(1, name.size(), name) != 0 ||
        entry[prefix - 1] != '.')
        return false;
    for (size_t i = prefix; i < entry.size(); ++i)
        if (std::isalnum(static_cast<unsigned char>(entry[i])) == 0)
            return false;
    return true;
}

void removeLeftovers(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir))
    {
        struct stat info
        {
        };
        const std::string path = folder + "/" + entry->d_name;
        // lstat does not follow links, so a symbolic link is never S_ISREG here and is never
        // unlinked. Only files last changed more than 60 seconds before runStart go.
        if (isLeftoverOf(entry->d_name, name) && ::lstat(path.c_str(), &info) == 0 &&
            S_ISREG(info.st_mode) && info.st_mtime < runStart - kLeftoverAgeSeconds)
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

juce::String tooLarge(juce::int64 maxBytes)
{
    constexpr juce::int64 kMegabyte = 1024 * 1024;
    // Integer division: 5 MiB reads "at most 5 MB", 1.5 MiB reads "at most 1 MB", and 1000 reads
    // "at most 1000 bytes".
    return maxBytes >= kMegabyte
               ? "too large (at most " + juce::String(maxBytes / kMegabyte) + " MB)"
               : "too large (at most " + juce::String(maxBytes) + " bytes)";
}
} // namespace

std::unique_ptr<juce::InputStream> openRegularFile(const juce::File& file, juce::int64 maxBytes,
                                                   juce::String& error)
{
    const auto path = systemPath(file);
    if (path.empty())
    {
        error = "no such file";
        return nullptr;
    }
    // Non-blocking, so opening a FIFO returns at once; the mode is checked on what was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        error = systemError(errno);
        return nullptr;
    }
    struct stat info
    {
    };
    // fstat on the descriptor examines the very object opened, so a path swapped after open cannot
    // slip past the check.
    if (::fstat(fd, &info) != 0 || ! S_ISREG(info.st_mode))
    {
        error = S_ISDIR(info.st_mode) ? "is a directory" : "not a regular file";
        ::close(fd);
        return nullptr;
    }
    if (info.st_size > maxBytes)
    {
        error = tooLarge(maxBytes);
        ::close(fd);
        return nullptr;
    }
    // Reads of a regular file do not block; the flag is cleared so none reports EAGAIN.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    error.clear();
    return std::make_unique<DescriptorStream>(fd, static_cast<juce::int64>(info.st_size));
}

bool readRegularFile(const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes,
                     juce::String& error)
{
    auto stream = openRegularFile(file, maxBytes, error);
    if (stream == nullptr)
        return false;
    const auto size = static_cast<size_t>(stream->getTotalLength());
    bytes.setSize(size);
    size_t done = 0;
    while (done < size)
    {
        // Each read asks for at most 1 MiB, so the count always fits the int that
        // InputStream::read takes.
        const int n = stream->read(static_cast<char*>(bytes.getData()) + done,
                                   static_cast<int>(std::min<size_t>(size - done, 1 << 20)));
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // A file that shrank while it was read is taken as what was there.
    bytes.setSize(done);
    // A short read still returns true, with bytes cut to what arrived.
    return true;
}

int createHiddenBeside(const std::string& path, std::string& temporary)
{
    const auto slash = path.rfind('/');
    // "/x" has its slash at 0, which leaves an empty folder: the sweep then uses "/", and
    // temporary becomes "/.x.XXXXXX". A path without a slash uses ".".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    removeLeftovers(folder.empty() ? "/" : folder, name);
    temporary = folder + "/." + name + ".XXXXXX";
    // mkostemp replaces the six X's in place, so temporary ends up holding the real name; it
    // returns -1 when the folder refuses.
    return ::mkostemp(temporary.data(), O_CLOEXEC);
}

bool writeAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a refusal, so the loop cannot spin without making progress.
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace lirn
