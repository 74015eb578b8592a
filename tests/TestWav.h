#pragma once

#include "Signals.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace lirn::test
{

/** Writes a stereo 32-bit float WAV (a mono one when `channels` is 1, from L); false on failure. */
bool writeFloatWav(const juce::File& file, const Stereo& s, double rate, int channels = 2);

} // namespace lirn::test
