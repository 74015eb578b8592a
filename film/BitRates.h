#pragma once

#include <cstdint>

namespace lirnfilm
{

/** Average video bit rate: 9 bits per pixel per second, at most 30 Mbit/s. */
int64_t videoBitRate(int width, int height);
/** AAC bit rate for a sample rate. */
int audioBitRate(double sampleRate);

} // namespace lirnfilm
