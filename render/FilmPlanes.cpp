#include "FilmPlanes.h"

#include <cstddef>

namespace lirn
{
namespace
{
// Full-range RGB to limited-range BT.709, in 1/65536: Y from one pixel, Cb and Cr from the sum of
// a 2 x 2 block (so their scale carries the extra factor of 4).
constexpr double kKr = 0.2126, kKb = 0.0722, kKg = 1.0 - kKr - kKb;
constexpr double kLumaScale = 219.0 / 255.0 * 65536.0, kChromaScale = 224.0 / 255.0 * 65536.0;
constexpr int fixed(double v)
{
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}
constexpr int kYr = fixed(kKr * kLumaScale), kYg = fixed(kKg * kLumaScale),
              kYb = fixed(kKb * kLumaScale);
constexpr int kCbR = fixed(-kKr / (2 - 2 * kKb) * kChromaScale / 4),
              kCbG = fixed(-kKg / (2 - 2 * kKb) * kChromaScale / 4), kCbB = fixed(kChromaScale / 8);
constexpr int kCrR = fixed(kChromaScale / 8), kCrG = fixed(-kKg / (2 - 2 * kKr) * kChromaScale / 4),
              kCrB = fixed(-kKb / (2 - 2 * kKr) * kChromaScale / 4);
constexpr int kYOffset = (16 << 16) + (1 << 15), kCOffset = (128 << 16) + (1 << 15);

uint8_t luma(const uint8_t* p)
{
    return static_cast<uint8_t>((kYr * p[2] + kYg * p[1] + kYb * p[0] + kYOffset) >> 16);
}
} // namespace

void FilmPlanes::resize(int w, int h)
{
    width = w;
    height = h;
    luma.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    chroma.resize(static_cast<size_t>(w) * static_cast<size_t>(h / 2));
}

void convertRowPair(const uint8_t* upper, const uint8_t* lower, int width, uint8_t* lumaUpper,
                    uint8_t* lumaLower, uint8_t* chroma)
{
    for (int x = 0; x + 1 < width; x += 2)
    {
        const uint8_t* a = upper + 4 * x;
        const uint8_t* b = lower + 4 * x;
        lumaUpper[x] = luma(a);
        lumaUpper[x + 1] = luma(a + 4);
        lumaLower[x] = luma(b);
        lumaLower[x + 1] = luma(b + 4);
        const int red = a[2] + a[6] + b[2] + b[6];
        const int green = a[1] + a[5] + b[1] + b[5];
        const int blue = a[0] + a[4] + b[0] + b[4];
        chroma[x] =
            static_cast<uint8_t>((kCbR * red + kCbG * green + kCbB * blue + kCOffset) >> 16);
        chroma[x + 1] =
            static_cast<uint8_t>((kCrR * red + kCrG * green + kCrB * blue + kCOffset) >> 16);
    }
}

void planesFromBgra(const uint8_t* bgra, FilmPlanes& out)
{
    const auto w = static_cast<size_t>(out.width);
    for (int pair = 0; pair < out.height / 2; ++pair)
    {
        // Seen from the top, row r is GL's row height - 1 - r.
        const uint8_t* upper = bgra + w * 4 * static_cast<size_t>(out.height - 1 - 2 * pair);
        const uint8_t* lower = upper - w * 4;
        uint8_t* y = out.luma.data() + w * static_cast<size_t>(2 * pair);
        convertRowPair(upper, lower, out.width, y, y + w,
                       out.chroma.data() + w * static_cast<size_t>(pair));
    }
}

} // namespace lirn
