#include "FilmPlanes.h"

#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// The sums of lanes 0 and 1 and of lanes 2 and 3 of two vectors of four 32-bit lanes, as
// lanes 0 to 3: a's pairs, then b's.
__m128i pairSums(__m128i a, __m128i b)
{
    const __m128i sa = _mm_add_epi32(a, _mm_srli_epi64(a, 32));
    const __m128i sb = _mm_add_epi32(b, _mm_srli_epi64(b, 32));
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(sa), _mm_castsi128_ps(sb), _MM_SHUFFLE(2, 0, 2, 0)));
}

// Y of four BGRA pixels as the scalar code computes it. Green's weight does not fit a signed
// 16-bit lane, so it is multiplied as its 16-bit pattern and the missing G * 65536 added back.
__m128i lumaOfFour(__m128i pixels)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights = _mm_set_epi16(0, kYr, static_cast<int16_t>(kYg), kYb, 0, kYr,
                                          static_cast<int16_t>(kYg), kYb);
    const __m128i greenHigh =
        _mm_set_epi32(0, static_cast<int>(0xffff0000U), 0, static_cast<int>(0xffff0000U));
    __m128i halves[2];
    for (int i = 0; i < 2; ++i)
    {
        const __m128i wide =
            i == 0 ? _mm_unpacklo_epi8(pixels, zero) : _mm_unpackhi_epi8(pixels, zero);
        halves[i] = _mm_add_epi32(_mm_madd_epi16(wide, weights), _mm_and_si128(wide, greenHigh));
    }
    return _mm_srli_epi32(_mm_add_epi32(pairSums(halves[0], halves[1]), _mm_set1_epi32(kYOffset)),
                          16);
}

void storeFour(__m128i values, uint8_t* out)
{
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(values, values), _mm_setzero_si128());
    const int word = _mm_cvtsi128_si32(bytes);
    std::memcpy(out, &word, 4);
}
#endif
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
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i cb = _mm_set_epi16(0, kCbR, kCbG, kCbB, 0, kCbR, kCbG, kCbB);
    const __m128i cr = _mm_set_epi16(0, kCrR, kCrG, kCrB, 0, kCrR, kCrG, kCrB);
    for (; x + 4 <= width; x += 4)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + 4 * x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + 4 * x));
        storeFour(lumaOfFour(a), lumaUpper + x);
        storeFour(lumaOfFour(b), lumaLower + x);
        // Each 2 x 2 block's channel sums, block by block in 16-bit lanes.
        const __m128i low = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i high = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
        const __m128i blocks = _mm_unpacklo_epi64(_mm_add_epi16(low, _mm_srli_si128(low, 8)),
                                                  _mm_add_epi16(high, _mm_srli_si128(high, 8)));
        const __m128i offset = _mm_set1_epi32(kCOffset);
        const __m128i cbs = _mm_madd_epi16(blocks, cb), crs = _mm_madd_epi16(blocks, cr);
        // Cb and Cr of both blocks, interleaved as NV12 keeps them.
        const __m128i both = pairSums(_mm_unpacklo_epi64(cbs, crs), _mm_unpackhi_epi64(cbs, crs));
        const __m128i values = _mm_srli_epi32(_mm_add_epi32(both, offset), 16);
        storeFour(values, chroma + x);
    }
#endif
    for (; x + 1 < width; x += 2)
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
