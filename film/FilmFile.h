#pragma once

#include <string>

namespace lirnfilm
{

/** A new empty file beside `finalPath` with a hidden, unique name, created exclusively; empty
    with `error` set when the folder does not take it. */
std::string createTemporaryBeside(const std::string& finalPath, std::string& error);

/** Moves a finished temporary film to `finalPath`. With `replace` an existing file there is
    replaced at once; without it the first free name of "name 2.ext", "name 3.ext", ... is taken.
    Returns the path written, or empty with `error` set (the temporary file is then removed). */
std::string moveIntoPlace(const std::string& temporary, const std::string& finalPath, bool replace,
                          std::string& error);

/** Removes the temporary file of the film being written, if there is one. Async-signal-safe:
    for the handler of a signal that ends the program, so no hidden partial film is left. */
void removeUnfinishedFilm() noexcept;

/** Runs `handler` on SIGINT, SIGTERM, SIGHUP and SIGXFSZ, the signals that end a run, except
    those the caller ignores (a run under `nohup`); `flags` as sigaction's. */
void onEndingSignals(void (*handler)(int), int flags);

/** From now on an ending signal removes the unfinished film and then ends the program as it
    would have, with its usual status: a film's run never leaves a partial film or replaces the
    previous one. */
void removeUnfinishedFilmOnSignals();

/** Appends one line to the recorder's developer log, "film.log" among the developer files. */
void logLine(const char* format, ...);

} // namespace lirnfilm
