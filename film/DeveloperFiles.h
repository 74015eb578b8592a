#pragma once

#include <cstddef>

namespace lirnfilm
{

/** Developer diagnostics are written only when `LIRN_SYSLOG` is set. */
bool developerFilesOn();

/** Adds to or replaces a developer file `name` in the user's own state folder
    ($XDG_STATE_HOME/LIRN, else ~/.local/state/LIRN, made owner-only when missing). A file is
    opened without blocking, never through a link, and written only when it is a regular file;
    a new one is readable by its owner alone. Failures are ignored: diagnostics never stop a
    film. */
void appendDeveloperFile(const char* name, const void* data, size_t size);
void replaceDeveloperFile(const char* name, const void* data, size_t size);

} // namespace lirnfilm
