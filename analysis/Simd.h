#pragma once

#include <cmath>
#include <cstring>

// Small fixed-width vectors for the measuring loops. GCC and Clang lower these to SSE2 on the
// baseline x86-64 target (and to NEON on ARM); every lane does exactly the scalar arithmetic,
// so results do not depend on the vector width.
namespace lirn::simd
{
typedef float Float4 __attribute__((vector_size(16)));
typedef double Double2 __attribute__((vector_size(16)));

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

/** Rounds both lanes to float precision and back. */
inline Double2 roundToFloat(Double2 v) noexcept
{
    return Double2 { static_cast<double>(static_cast<float>(v[0])),
                     static_cast<double>(static_cast<float>(v[1])) };
}
} // namespace lirn::simd
