#pragma once

#include <juce_core/juce_core.h>

namespace lirn::test
{

/** Real material made by sox and espeak-ng: null text when made, else why not (a tool missing),
    for a test to skip on. Every sox command names its length. */
juce::String musicToolsMissing();

/** A song of `bars` two-second bars at 120 bpm, kick, snare, a bass line and chords, its first
    third 10 dB quieter, `gainDb` from full scale, stereo 24-bit at `rate`. */
bool makeSong(const juce::File& wav, int bars, double gainDb, int rate);

/** Speech read by espeak-ng (22050 Hz mono). */
bool makeSpeech(const juce::File& wav, const juce::String& text);

} // namespace lirn::test
