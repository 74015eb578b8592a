#pragma once

#include "Palettes.h"

#include <utility>

namespace lirn
{

/** The colours of the left and right channels in a palette. */
struct ChannelColours
{
    RGB left, right;
};

/** The two of the palette's colours at 0, 0.5 and 1 that lie furthest apart, so the channels
    are told apart even in a pale palette whose ends are both near white. */
inline ChannelColours channelColours(const Palette& p)
{
    const RGB stops[3] = { colourAt(p, 0.0f), colourAt(p, 0.5f), colourAt(p, 1.0f) };
    auto apart = [](RGB a, RGB b)
    { return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b); };
    ChannelColours best { stops[0], stops[2] };
    float widest = apart(stops[0], stops[2]);
    for (const auto& [i, j] : { std::pair { 0, 1 }, std::pair { 1, 2 } })
        if (apart(stops[i], stops[j]) > widest)
        {
            widest = apart(stops[i], stops[j]);
            best = { stops[i], stops[j] };
        }
    return best;
}

} // namespace lirn
