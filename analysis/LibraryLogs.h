#pragma once

namespace lirn
{

/** For LIRN's own programs (the tools, the stand-alone app), never for a plug-in in a host's
    process: FFmpeg's messages go to a callback of ours that drops them, and Mesa's EGL logs only
    what is fatal, so a failure is told once, in LIRN's one line. Call before either library
    is used. */
void keepLibraryLogsQuiet();

} // namespace lirn
