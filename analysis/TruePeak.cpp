#include "TruePeak.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lirn
{
namespace
{
constexpr int kPrototypeLength = TruePeak::kPhases * TruePeak::kTaps; // 48
constexpr double kCentre = 23.5;
constexpr double kKaiserBeta = 6.0;
constexpr double kI0OfBeta = 67.23440697647796;

// Zeroth-order modified Bessel function of the first kind, by its power series.
double besselI0(double z)
{
    double sum = 0.0, term = 1.0; // term = (z/2)^k / k!
    for (int k = 0; k < 30; ++k)
    {
        if (k > 0)
            term *= (z / 2.0) / k;
        sum += term * term;
    }
    return sum;
}

constexpr int kGroup = 8;   // samples filtered side by side: independent add chains per tap
constexpr int kChunk = 256; // samples per pass through the contiguous line below

// The four phases of |y0..y3| reduced as maxAbs reduces one vector, for four samples at once:
// (a > b ? a : b) against (c > d ? c : d), so even NaNs come out as in process(float).
simd::Float4 maxAbsOfFour(simd::Float4 y0, simd::Float4 y1, simd::Float4 y2,
                          simd::Float4 y3) noexcept
{
    using simd::abs4;
    using simd::max4;
    const simd::Float4 a = abs4(y0), b = abs4(y1), c = abs4(y2), d = abs4(y3);
    const simd::Float4 halvesAB =
        max4(__builtin_shufflevector(a, b, 0, 2, 4, 6), __builtin_shufflevector(a, b, 1, 3, 5, 7));
    const simd::Float4 halvesCD =
        max4(__builtin_shufflevector(c, d, 0, 2, 4, 6), __builtin_shufflevector(c, d, 1, 3, 5, 7));
    return max4(__builtin_shufflevector(halvesAB, halvesCD, 0, 2, 4, 6),
                __builtin_shufflevector(halvesAB, halvesCD, 1, 3, 5, 7));
}
} // namespace

void TruePeak::init()
{
    const double pi = 3.14159265358979323846;
    double h[kPrototypeLength];
    double total = 0.0;
    for (int i = 0; i < kPrototypeLength; ++i)
    {
        const double n = i - kCentre;
        const double arg = pi * n / 4.0;
        const double sinc = std::abs(n / 4.0) < 1e-9 ? 1.0 : std::sin(arg) / arg;
        const double r = n / kCentre;
        const double window =
            besselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / kI0OfBeta;
        h[i] = sinc * window;
        total += h[i];
    }
    for (int k = 0; k < kTaps; ++k)
        for (int p = 0; p < kPhases; ++p)
            coef[k][p] = static_cast<float>(h[kPhases * k + p] * (4.0 / total));
    reset();
}

void TruePeak::reset()
{
    std::fill_n(delay, 2 * kDelay, 0.0f);
    pos = 0;
}

#if defined(__GNUC__) && defined(__x86_64__)
namespace
{
typedef float Float8 __attribute__((vector_size(32)));

// The group loop of process() eight lanes wide, two samples' four phases a vector: each lane
// adds its taps k = 0..11 in order and the reduction is the four-wide one, so every value is the
// same. `line` holds the broadcast samples from kTaps - 1 before the first; `c` the taps.
__attribute__((target("avx2"))) void filterGroupsWide(const simd::Float4* line, int m,
                                                      const simd::Float4* c, float* peak) noexcept
{
    constexpr int kHistory = TruePeak::kTaps - 1;
    Float8 c8[TruePeak::kTaps];
    for (int k = 0; k < TruePeak::kTaps; ++k)
        c8[k] = __builtin_shufflevector(c[k], c[k], 0, 1, 2, 3, 0, 1, 2, 3);
    for (int g = 0; g < m; g += kGroup)
    {
        const simd::Float4* s = line + kHistory + g;
        Float8 y[kGroup / 2];
        for (int v = 0; v < kGroup / 2; ++v)
            y[v] = c8[0] * __builtin_shufflevector(s[2 * v], s[2 * v + 1], 0, 1, 2, 3, 4, 5, 6, 7);
#pragma GCC unroll 16
        for (int k = 1; k < TruePeak::kTaps; ++k)
            for (int v = 0; v < kGroup / 2; ++v)
                y[v] += c8[k] * __builtin_shufflevector(s[2 * v - k], s[2 * v + 1 - k], 0, 1, 2, 3,
                                                        4, 5, 6, 7); // samples 2v, 2v + 1
        for (int v = 0; v < kGroup / 2; v += 2)
        {
            const simd::Float4 t =
                maxAbsOfFour(__builtin_shufflevector(y[v], y[v], 0, 1, 2, 3),
                             __builtin_shufflevector(y[v], y[v], 4, 5, 6, 7),
                             __builtin_shufflevector(y[v + 1], y[v + 1], 0, 1, 2, 3),
                             __builtin_shufflevector(y[v + 1], y[v + 1], 4, 5, 6, 7));
            std::memcpy(peak + g + 2 * v, &t, sizeof t);
        }
    }
}

// Asked once, before main: the audio thread only reads the answer.
bool processorHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
const bool kWideFilters = processorHasAvx2();
} // namespace
#endif

void TruePeak::process(const float* x, int n, float* peak) noexcept
{
    constexpr int kHistory = kTaps - 1;
    // Every sample broadcast once, so each product below is a single load and multiply.
    alignas(16) simd::Float4 line[kHistory + kChunk];
    simd::Float4 c[kTaps]; // locals: in registers, not reloaded after each store to peak
    for (int k = 0; k < kTaps; ++k)
        c[k] = simd::load4(coef[k]);
    int i = 0;
    while (n - i >= kGroup)
    {
        const int m = std::min(kChunk, (n - i) / kGroup * kGroup);
        for (int k = 1; k <= kHistory; ++k)
            line[kHistory - k] = simd::splat4(delay[pos + kDelay - k]);
        for (int j = 0; j < m; ++j)
            line[kHistory + j] = simd::splat4(x[i + j]);
#if defined(__GNUC__) && defined(__x86_64__)
        if (kWideFilters)
            filterGroupsWide(line, m, c, peak + i);
        else
#endif
            for (int g = 0; g < m; g += kGroup)
            {
                // Tap-major over the group, so kGroup independent sums advance side by side; each
                // still adds its taps k = 0..11 in order.
                const simd::Float4* s = line + kHistory + g;
                simd::Float4 y[kGroup];
                for (int u = 0; u < kGroup; ++u)
                {
                    y[u] = c[0] * s[u];
                    simd::pin(y[u]);
                }
#pragma GCC unroll 16
                for (int k = 1; k < kTaps; ++k)
                    for (int u = 0; u < kGroup; ++u)
                    {
                        y[u] += c[k] * s[u - k];
                        simd::pin(y[u]);
                    }
                for (int u = 0; u < kGroup; u += 4)
                {
                    const simd::Float4 t = maxAbsOfFour(y[u], y[u + 1], y[u + 2], y[u + 3]);
                    std::memcpy(peak + i + g + u, &t, sizeof t);
                }
            }
        // Leave the ring as m single pushes would.
        for (int j = std::max(0, m - kDelay); j < m; ++j)
        {
            const int at = (pos + j) & (kDelay - 1);
            delay[at] = delay[at + kDelay] = x[i + j];
        }
        pos = (pos + m) & (kDelay - 1);
        i += m;
    }
    for (; i < n; ++i)
        peak[i] = process(x[i]);
}

} // namespace lirn
