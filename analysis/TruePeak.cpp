#include "TruePeak.h"

#include "Simd.h"

#include <algorithm>
#include <cmath>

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
        const double window = besselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / kI0OfBeta;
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
    std::fill_n(delay, kDelay, 0.0f);
    pos = 0;
}

float TruePeak::process(float x) noexcept
{
    delay[pos] = x;
    // Each phase sums its taps in the order k = 0..11, exactly as a scalar loop would.
    simd::Float4 y = simd::load4(coef[0]) * delay[pos];
    for (int k = 1; k < kTaps; ++k)
        y += simd::load4(coef[k]) * delay[(pos - k) & (kDelay - 1)];
    pos = (pos + 1) & (kDelay - 1);
    return simd::maxAbs(y);
}

} // namespace lirn
