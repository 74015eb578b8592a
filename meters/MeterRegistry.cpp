#include "MeterRegistry.h"

#include "LevelMeters.h"
#include "LoudnessMeters.h"

namespace lirn
{

const ContentRow kMeterRows[kNumMeters] = {
    { 100, "level", makeContent<M_Level> },
    { 101, "true peak", makeContent<M_TruePeak> },
    { 102, "loudness", makeContent<M_Loudness> },
    { 103, "loudness history", makeContent<M_LoudHist> },
    { 104, "spectrum", nullptr },
    { 105, "spectrogram", nullptr },
    { 106, "goniometer", nullptr },
    { 107, "correlation", nullptr },
    { 108, "stereo width", nullptr },
    { 109, "oscilloscope", nullptr },
    { 110, "dynamics", nullptr },
    { 111, "status", nullptr },
    { 112, "tonal balance", nullptr },
    { 113, "numbers", nullptr },
};

} // namespace lirn
