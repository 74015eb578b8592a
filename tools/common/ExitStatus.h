#pragma once

namespace lirn::tools
{

// What a script sees: the machine failed (no OpenGL, a write error), the input is bad (a file,
// a value), or the command line cannot be read.
constexpr int kExitFailure = 1;
constexpr int kExitBadInput = 2;
constexpr int kExitUsage = 64;

} // namespace lirn::tools
