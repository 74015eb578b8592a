#include "EndingSignals.h"

#include "FilmFile.h"

#include <csignal>

namespace lirn::tools
{
namespace
{
volatile std::sig_atomic_t heldSignal = 0;

void holdSignal(int signal)
{
    heldSignal = signal;
}
} // namespace

HeldEndingSignals::HeldEndingSignals()
{
    // Restarted, a write goes on through the signal instead of failing half-way.
    lirnfilm::onEndingSignals(holdSignal, SA_RESTART);
}

HeldEndingSignals::~HeldEndingSignals()
{
    lirnfilm::onEndingSignals(SIG_DFL, 0);
    if (heldSignal != 0)
        ::raise(heldSignal);
}

} // namespace lirn::tools
