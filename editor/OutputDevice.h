#pragma once

#include "Processor.h"
#include "StandaloneHooks.h"

namespace lirn
{

/** What the bar says while the stand-alone application has no output device. */
inline constexpr const char* kNoOutputDevice =
    "no audio output device: choose one in Options > Audio/MIDI Settings";

/** Whether the stand-alone application runs without an output device open: then no audio
    callback comes, so a file does not play and a film would record nothing. Plug-in hosts own
    their device, and the hook is null there. */
inline bool outputMissing(const LirnProcessor& processor)
{
    return processor.isStandalone() && lirnStandaloneHasOutput != nullptr &&
           ! lirnStandaloneHasOutput();
}

} // namespace lirn
