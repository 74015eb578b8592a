/*
 * Picks the encoders' average bit rates from the picture size and the audio sample rate.
 */
#include "BitRates.h"

#include <algorithm>

namespace lirnfilm
{
namespace
{
constexpr int64_t kMaxBitRate = 30000000;
} // namespace

int64_t videoBitRate(int width, int height)
{
    // 1920 x 1080 gives 18662400 bit/s.
    return std::min<int64_t>(9LL * width * height, kMaxBitRate);
}

int audioBitRate(double sampleRate)
{
    return sampleRate <= 24000 ? 96000 : (sampleRate <= 32000 ? 128000 : 256000);
}

} // namespace lirnfilm
