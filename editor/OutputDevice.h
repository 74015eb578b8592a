#pragma once

#include "Processor.h"

namespace lirn
{

/** Whether the stand-alone wrapper's device has an output channel open: set by the stand-alone
    application only; null in every plug-in format, whose host owns the device. */
extern bool (*standaloneHasOutput)();

/** What the bar says while the stand-alone application has no output device. */
inline constexpr const char* kNoOutputDevice =
    "no audio output device: choose one in Options > Audio/MIDI Settings";

/** Whether the stand-alone application runs without an output device open: then no audio
    callback comes, so a file does not play and a film would record nothing. */
bool outputMissing(const LirnProcessor& processor);

} // namespace lirn
