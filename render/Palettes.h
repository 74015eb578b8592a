#pragma once

#include <cmath>
#include <cstdint>

namespace lirn
{

struct RGB
{
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

/** Three gradient stops, the background behind the scene, and the hue-wheel flag. */
struct Palette
{
    const char* name;
    RGB c1, c2, c3, bg;
    bool rainbow;
};

constexpr int kNumPalettes = 14;
extern const Palette kPalettes[kNumPalettes];

/** The palette for any stored index: indices wrap, so every value selects a palette. */
const Palette& paletteAt(int index);

/** The colour at position t (clamped to 0..1) of a palette's gradient or hue wheel. */
inline RGB colourAt(const Palette& p, float t)
{
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    if (p.rainbow)
    {
        float h = 0.78f * t + 0.02f;
        h -= std::floor(h);
        const float h6 = 6.0f * h;
        const float k = 0.62f; // chroma; 0.38 is added back so one component is always 1
        const float x = k * (1.0f - std::fabs(std::fmod(h6, 2.0f) - 1.0f));
        RGB c;
        switch (static_cast<int>(h6) % 6)
        {
            case 0: c = { k, x, 0.0f }; break;
            case 1: c = { x, k, 0.0f }; break;
            case 2: c = { 0.0f, k, x }; break;
            case 3: c = { 0.0f, x, k }; break;
            case 4: c = { x, 0.0f, k }; break;
            default: c = { k, 0.0f, x }; break;
        }
        return { c.r + 0.38f, c.g + 0.38f, c.b + 0.38f };
    }
    const RGB& a = t < 0.5f ? p.c1 : p.c2;
    const RGB& b = t < 0.5f ? p.c2 : p.c3;
    const float f = t < 0.5f ? 2.0f * t : 2.0f * (t - 0.5f);
    return { a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f };
}

/** Whether a colour could pass for the red of an alarm: saturated, and within 40 degrees of red's
    hue. Ruby's and cinder's own reds and oranges do. */
bool readsAsAlarm(RGB c);

/** A colour paled toward white, where it could pass for an alarm, until it no longer can. */
RGB calmed(RGB c);

/** The colour at t for a normal reading: colourAt, calmed, so in every palette only an alarm is
    red. */
RGB readingColour(const Palette& p, float t);

/** A colour with at least the given saturation, its hue and value kept; a grey, which has no
    hue to keep, stays grey. */
RGB withSaturation(RGB c, float atLeast);

/** The colours of the left and right channels in a palette. */
struct ChannelColours
{
    RGB left, right;
};

/** The two of the palette's colours at 0, 0.5 and 1 that lie furthest apart, told apart by hue as
    well as brightness: spread to kChannelHueApart around their hue and saturated to at least
    kChannelSaturation, so that a pale, grey or one-hued palette still shows two channels. */
constexpr float kChannelHueApart = 50.0f / 360.0f;
constexpr float kChannelSaturation = 0.45f;
ChannelColours channelColours(const Palette& p);

} // namespace lirn
