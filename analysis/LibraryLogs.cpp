#include "LibraryLogs.h"

extern "C"
{
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdlib>

namespace lirn
{
namespace
{
// Failures come back as results; what FFmpeg would say about them is left unsaid.
void dropMessage(void*, int, const char*, va_list) {}
} // namespace

void keepLibraryLogsQuiet()
{
    av_log_set_callback(dropMessage);
    // Mesa reads this as EGL starts; a level the user chose is kept.
    ::setenv("EGL_LOG_LEVEL", "fatal", 0);
}

} // namespace lirn
