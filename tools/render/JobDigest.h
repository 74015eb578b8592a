#pragma once

#include "RenderOptions.h"

namespace lirn::render
{

/** A digest of everything that shapes the frames and sound of the film of `o`: the program's
    version, the input's and artwork's bytes and every setting but the output and the part. Parts
    of one film carry it, so a join refuses parts of another; empty with `error` set when a file
    cannot be read. */
juce::String jobDigest(const Options& o, juce::String& error);

} // namespace lirn::render
