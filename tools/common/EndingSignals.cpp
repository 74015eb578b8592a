#include "EndingSignals.h"

#include "FilmFile.h"

#include <csignal>

namespace lirn::tools
{
namespace
{
constexpr int kEndingSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGXFSZ };

volatile std::sig_atomic_t heldSignal = 0;

void endOnSignal(int signal)
{
    lirnfilm::removeUnfinishedFilm();
    // The default action was restored on entry: raised again, the signal ends the program with
    // its usual status once this returns.
    ::raise(signal);
}

void holdSignal(int signal)
{
    heldSignal = signal;
}

// Runs `handler` on every ending signal the caller does not ignore; `flags` as sigaction's.
void handleEndingSignals(void (*handler)(int), int flags)
{
    for (const int signal : kEndingSignals)
    {
        struct sigaction old
        {
        };
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action
        {
        };
        action.sa_handler = handler;
        action.sa_flags = flags;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}
} // namespace

void removeUnfinishedFilmOnSignals()
{
    handleEndingSignals(endOnSignal, SA_RESETHAND);
}

HeldEndingSignals::HeldEndingSignals()
{
    // Restarted, a write goes on through the signal instead of failing half-way.
    handleEndingSignals(holdSignal, SA_RESTART);
}

HeldEndingSignals::~HeldEndingSignals()
{
    handleEndingSignals(SIG_DFL, 0);
    if (heldSignal != 0)
        ::raise(heldSignal);
}

} // namespace lirn::tools
