#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>

// Small fixed-width vectors for the measuring loops. GCC and Clang lower these to SSE2 on the
// baseline x86-64 target (and to NEON on ARM); every lane does exactly the scalar arithmetic,
// so results do not depend on the vector width.
namespace lirn::simd
{
typedef float Float4 __attribute__((vector_size(16)));
typedef double Double2 __attribute__((vector_size(16)));
typedef float Float2 __attribute__((vector_size(8)));
typedef int Int4 __attribute__((vector_size(16)));

inline Float4 load4(const float* p) noexcept
{
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline float maxAbs(Float4 v) noexcept
{
    const float a = std::fabs(v[0]), b = std::fabs(v[1]), c = std::fabs(v[2]), d = std::fabs(v[3]);
    const float ab = a > b ? a : b;
    const float cd = c > d ? c : d;
    return ab > cd ? ab : cd;
}

inline Float4 splat4(float v) noexcept
{
    return Float4 { v, v, v, v };
}

inline Float4 abs4(Float4 v) noexcept
{
    return reinterpret_cast<Float4>(reinterpret_cast<Int4>(v) & 0x7fffffff);
}

/** a > b ? a : b in every lane: the comparison std::max(b, a) and maxAbs make, NaNs included. */
inline Float4 max4(Float4 a, Float4 b) noexcept
{
    return a > b ? a : b;
}

inline float hmax(Float4 v) noexcept
{
    return std::max(std::max(v[0], v[1]), std::max(v[2], v[3]));
}

inline long long hsum(Int4 v) noexcept
{
    return static_cast<long long>(v[0]) + v[1] + v[2] + v[3];
}

/** Returns v unchanged, but makes the compiler materialise it here. Without it GCC rebuilds
    several interleaved running sums into one nested expression per sum at code generation, so
    they run one after another and the out-of-order core sees one long chain at a time. */
inline void pin(Float4& v) noexcept
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm("" : "+x"(v));
#elif defined(__GNUC__) && defined(__aarch64__)
    asm("" : "+w"(v));
#else
    (void)v;
#endif
}

/** Rounds both lanes to float precision and back. Written as vector conversions on purpose:
    GCC 12 at -O2 folds the per-lane form Double2 { double(float(v[0])), ... } to v, silently
    dropping the rounding. */
inline Double2 roundToFloat(Double2 v) noexcept
{
    return __builtin_convertvector(__builtin_convertvector(v, Float2), Double2);
}
} // namespace lirn::simd
