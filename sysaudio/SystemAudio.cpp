/*
 * pull() here fills both channels with n zeros and ignores fs.
 */
#include "SystemAudio.h"

#include <algorithm>

namespace lirnsys
{

void SystemAudio::pull(float* L, float* R, int n, double) noexcept
{
    std::fill(L, L + n, 0.0f);
    std::fill(R, R + n, 0.0f);
}

} // namespace lirnsys
