/*
 * Works on colours in HSV, with hue in turns. It tells whether a colour reads as an alarm red and
 * pales such colours until they no longer do, and it raises low saturations. It picks two distinct
 * channel colours by sampling colourAt at 0, 0.5 and 1 and spreading their hues. It also holds the
 * palette table and a lookup that wraps any index into it.
 */
#include "Palettes.h"

#include <algorithm>
#include <utility>

namespace lirn
{
namespace
{
constexpr RGB hex(uint32_t rrggbb)
{
    return { static_cast<float>((rrggbb >> 16) & 0xff) / 255.0f,
             static_cast<float>((rrggbb >> 8) & 0xff) / 255.0f,
             static_cast<float>(rrggbb & 0xff) / 255.0f };
}

// Saturation above which a reddish colour passes for an alarm, and the one it is paled to.
constexpr float kAlarmSaturation = 0.4f;
constexpr float kCalmSaturation = 0.3f;
// Below this saturation a colour has no hue to speak of (paper's greys).
constexpr float kGreySaturation = 0.1f;
// The hues a grey palette's channels take: a cool blue and a warm amber.
constexpr float kGreyHues[2] = { 210.0f / 360.0f, 32.0f / 360.0f };

struct Hsv
{
    float h = 0, s = 0, v = 0; // h in turns, 0..1
};

Hsv toHsv(RGB c)
{
    // Saturation is (hi - lo) / hi and value is hi; a grey returns hue 0. Pure yellow (1, 1, 0)
    // takes the red branch, giving h6 = 1 and hue 1/6.
    const float hi = std::max({ c.r, c.g, c.b }), lo = std::min({ c.r, c.g, c.b }), k = hi - lo;
    Hsv out { 0.0f, hi > 0.0f ? k / hi : 0.0f, hi };
    if (k <= 0.0f)
        return out;
    float h6 = 0.0f;
    // Adding 6 before fmod puts reds leaning toward blue, where g < b, in the last sector instead
    // of at a negative hue.
    if (hi == c.r)
        h6 = std::fmod((c.g - c.b) / k + 6.0f, 6.0f);
    else if (hi == c.g)
        h6 = (c.b - c.r) / k + 2.0f;
    else
        h6 = (c.r - c.g) / k + 4.0f;
    out.h = h6 / 6.0f;
    return out;
}

RGB fromHsv(Hsv c)
{
    // The floor wraps any turn into 0..1, so a hue of -0.25 reads as 0.75; the hues channelColours
    // spreads past red rely on this.
    const float h6 = 6.0f * (c.h - std::floor(c.h)), k = c.v * c.s;
    const float x = k * (1.0f - std::fabs(std::fmod(h6, 2.0f) - 1.0f)), lo = c.v - k;
    RGB out;
    switch (static_cast<int>(h6) % 6)
    {
        case 0: out = { k, x, 0.0f }; break;
        case 1: out = { x, k, 0.0f }; break;
        case 2: out = { 0.0f, k, x }; break;
        case 3: out = { 0.0f, x, k }; break;
        case 4: out = { x, 0.0f, k }; break;
        default: out = { k, 0.0f, x }; break;
    }
    return { out.r + lo, out.g + lo, out.b + lo };
}

// Signed turn from a to b, -0.5..0.5.
float hueStep(float a, float b)
{
    const float d = b - a;
    // With a = 0.9 and b = 0.1, d is -0.8 and the step is 0.2, the short way forward through red.
    return d - std::round(d);
}
} // namespace

bool readsAsAlarm(RGB c)
{
    const Hsv hsv = toHsv(c);
    return hsv.s > kAlarmSaturation && std::fabs(hueStep(hsv.h, 0.0f)) < 40.0f / 360.0f;
}

RGB readingColour(const Palette& p, float t)
{
    return calmed(colourAt(p, t));
}

RGB withSaturation(RGB c, float atLeast)
{
    Hsv hsv = toHsv(c);
    if (hsv.s < kGreySaturation || hsv.s >= atLeast)
        return c;
    hsv.s = atLeast;
    return fromHsv(hsv);
}

RGB calmed(RGB c)
{
    if (! readsAsAlarm(c))
        return c;
    // Mixing toward white by f leaves saturation (hi - lo)(1 - f) / (hi + (1 - hi) f).
    const float hi = std::max({ c.r, c.g, c.b }), lo = std::min({ c.r, c.g, c.b });
    // f solves the formula above for saturation kCalmSaturation. Pure red (1, 0, 0) gives f = 0.7
    // and (1, 0.7, 0.7), whose saturation is 0.3. An alarm's saturation is above 0.4, so f stays
    // between 0 and 1.
    const float f = ((hi - lo) - kCalmSaturation * hi) / ((hi - lo) + kCalmSaturation * (1 - hi));
    return { c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f };
}

ChannelColours channelColours(const Palette& p)
{
    const RGB stops[3] = { colourAt(p, 0.0f), colourAt(p, 0.5f), colourAt(p, 1.0f) };
    auto apart = [](RGB a, RGB b)
    { return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b); };
    // Starts with the two ends; a middle pair replaces it only when it lies strictly further apart
    // in squared RGB distance.
    std::pair<int, int> pick { 0, 2 };
    for (const auto& pair : { std::pair { 0, 1 }, std::pair { 1, 2 } })
        if (apart(stops[pair.first], stops[pair.second]) >
            apart(stops[pick.first], stops[pick.second]))
            pick = pair;
    Hsv a = toHsv(stops[pick.first]), b = toHsv(stops[pick.second]);
    const bool greyA = a.s < kGreySaturation, greyB = b.s < kGreySaturation;
    if (greyA && greyB)
    {
        a.h = kGreyHues[0];
        b.h = kGreyHues[1];
    }
    else
    {
        // A grey has no hue of its own: it takes the other's, and then the two are spread.
        a.h = greyA ? b.h : a.h;
        b.h = greyB ? a.h : b.h;
        // The weights' sum is never zero here, since at least one colour is not grey. With a.h 0.1
        // at saturation 0.6 and b.h 0.15 at 0.2, the step is 0.05 and mid is 0.1125.
        const float step = hueStep(a.h, b.h);
        if (std::fabs(step) < kChannelHueApart)
        {
            // About the hue they share, the more saturated one weighing more.
            const float mid = a.h + step * b.s / (a.s + b.s);
            // Each colour moves half the spread from mid and a keeps its side, so the two end
            // kChannelHueApart apart; after a grey took the other's hue the step is 0, and a goes
            // below mid.
            const float side = step < 0.0f ? -0.5f : 0.5f;
            a.h = mid - side * kChannelHueApart;
            b.h = mid + side * kChannelHueApart;
        }
    }
    a.s = std::max(a.s, kChannelSaturation);
    b.s = std::max(b.s, kChannelSaturation);
    return { fromHsv(a), fromHsv(b) };
}

const Palette kPalettes[kNumPalettes] = {
    { "candy", hex(0xDCD0FF), hex(0xB8F2E6), hex(0xFFC8DD), hex(0x07070B), false },
    { "twilight", hex(0x8B5CF6), hex(0xF472B6), hex(0xFB923C), hex(0x08060C), false },
    { "glacier", hex(0xE0F7FF), hex(0x7DD3FC), hex(0xA5B4FC), hex(0x05070C), false },
    { "moss", hex(0xD9FBE0), hex(0x4ADE80), hex(0xA3E635), hex(0x050906), false },
    { "cinder", hex(0xFDE68A), hex(0xFB923C), hex(0xEF4444), hex(0x0B0604), false },
    { "honey", hex(0xFFF7C2), hex(0xFDE047), hex(0xFBBF24), hex(0x0A0903), false },
    { "ruby", hex(0xFECACA), hex(0xF43F5E), hex(0xBE123C), hex(0x0B0406), false },
    { "paper", hex(0xFFFFFF), hex(0xD4D4DC), hex(0x8A8A95), hex(0x050506), false },
    { "ultraviolet", hex(0xC4B5FD), hex(0x7C3AED), hex(0x2563EB), hex(0x05040C), false },
    { "ocean", hex(0x99F6E4), hex(0x14B8A6), hex(0x0EA5E9), hex(0x04080B), false },
    { "sunrise", hex(0xFFD6A5), hex(0xF0B46A), hex(0xE07A5F), hex(0x0B0806), false },
    { "neon", hex(0xF0ABFC), hex(0xD946EF), hex(0x22D3EE), hex(0x070409), false },
    { "sand", hex(0xF5E6C8), hex(0xD4B483), hex(0xA47148), hex(0x0A0806), false },
    { "aurora", hex(0xFF6B6B), hex(0xFFD93D), hex(0x6BCBFF), hex(0x06060A), true },
};

const Palette& paletteAt(int index)
{
    // A negative index keeps its sign under %, so -1 gives -1, which is shifted to 13.
    const int i = index % kNumPalettes;
    return kPalettes[i < 0 ? i + kNumPalettes : i];
}

} // namespace lirn
