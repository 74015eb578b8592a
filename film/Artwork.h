#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lirnfilm
{

/** The largest artwork decoded: a 6000 x 6000 cover or a 36-megapixel photo still fits, while a
    header claiming more is refused before a byte of pixels is allocated. Films are at most 4096
    pixels a side, so larger pictures add nothing on screen. */
constexpr int kMaxArtworkSide = 8192;
constexpr int64_t kMaxArtworkPixels = 36000000;

/** The most scans a JPEG may have: a progressive picture has about ten, and each costs the
    decoder a pass over the whole picture. */
constexpr int kMaxJpegScans = 64;

/** A film's artwork: a PNG or JPEG file, read only when it is a regular file of at most 64 MB,
    its size taken from its header first, decoded by a decoder that stops at damaged data. The
    work is bounded before decoding: a PNG keeps only the chunks that make its pixels (no text or
    colour profile is inflated) and its picture data may not inflate past what its size needs; a
    JPEG has at most kMaxJpegScans scans. A null image with `error` set to one line when it
    cannot be had. */
juce::Image loadArtwork(const juce::File& file, juce::String& error);

} // namespace lirnfilm
