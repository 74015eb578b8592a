/*
 * Writes a buffer to a path opened without following a link at its last step, created owner
 * read-write when new, either appending or truncating; short writes are resumed and any failure
 * just ends the attempt.
 */
#include "PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
void writePrivate(const char* path, const void* data, size_t size, int mode)
{
    const int fd =
        open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | mode, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const auto n = write(fd, bytes, size);
        if (n <= 0)
            break;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    close(fd);
}
} // namespace

void appendPrivateFile(const char* path, const void* data, size_t size)
{
    writePrivate(path, data, size, O_APPEND);
}

void replacePrivateFile(const char* path, const void* data, size_t size)
{
    writePrivate(path, data, size, O_TRUNC);
}
