#pragma once

#include <sys/types.h>

namespace lirn::test
{

/** Starts `/bin/sh -c line` with every signal at its default disposition (a test runner may
    ignore some), as a user's shell starts a command; its pid, or -1. */
pid_t startShell(const char* line);

} // namespace lirn::test
