/*
 * Runs `/bin/sh -c line` through posix_spawn with the caller's environment. POSIX_SPAWN_SETSIGDEF
 * resets every signal in the child to its default. Returns the child's pid, or -1 when posix_spawn
 * fails.
 */
#include "ShellRun.h"

#include <csignal>
#include <spawn.h>
#include <unistd.h>

namespace lirn::test
{

pid_t startShell(const char* line)
{
    const char* argv[] = { "/bin/sh", "-c", line, nullptr };
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int r =
        ::posix_spawn(&pid, argv[0], nullptr, &attributes, const_cast<char**>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    return r == 0 ? pid : -1;
}

} // namespace lirn::test
