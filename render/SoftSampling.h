#pragma once

// What the software passes share to read textures as GL does: a pixel's four channels as one
// vector, and linear filtering with clamped edges.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lirn::soft
{

/** One pixel's four channels at once, in the compiler's vectors, so any CPU gets its SIMD. */
using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));
using U4 = uint8_t __attribute__((vector_size(4)));

inline F4 splat(float v)
{
    return F4 { v, v, v, v };
}

/** Four bytes as floats, 0 to 255. */
inline F4 load(const uint8_t* p)
{
#if defined(__SSE2__)
    // Widened in registers: the compiler's own conversion goes a byte at a time.
    int32_t word;
    std::memcpy(&word, p, sizeof word);
    const __m128i zero = _mm_setzero_si128();
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
    return _mm_cvtepi32_ps(wide);
#else
    U4 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return __builtin_convertvector(bytes, F4);
#endif
}

/** Rounds 0..1 to a byte as a unorm framebuffer stores it. */
inline uint8_t toByte(float unit)
{
    return static_cast<uint8_t>(std::min(std::max(unit * 255.0f + 0.5f, 0.0f), 255.0f));
}

inline void storeBytes(F4 unit, uint8_t* p)
{
    F4 c = unit * 255.0f + 0.5f;
    c = c < 0.0f ? splat(0.0f) : c;
    c = c > 255.0f ? splat(255.0f) : c;
    const U4 bytes = __builtin_convertvector(__builtin_convertvector(c, I4), U4);
    std::memcpy(p, &bytes, sizeof bytes);
}

/** The centre of texel i of `size`, from 0 to 1. */
inline float centre(int i, int size)
{
    return (static_cast<float>(i) + 0.5f) / static_cast<float>(size);
}

/** A linear filter's two texels and the weight of the second. */
struct Tap
{
    int i0 = 0, i1 = 0;
    float f = 0.0f;
};

/** Where GL's linear filter reads a texture of `size` texels at t (0 to 1), edges clamped. */
inline Tap tapAt(float t, int size)
{
    const float x = t * static_cast<float>(size) - 0.5f;
    const float lower = std::floor(x);
    const int i = static_cast<int>(lower);
    return { std::clamp(i, 0, size - 1), std::clamp(i + 1, 0, size - 1), x - lower };
}

} // namespace lirn::soft
