/*
 * Lists the fourteen meters as rows of content id, display name and factory, ids 100 to 113 in
 * order, and meterFamily hands this table on with kNumMeters as one family. The array is sized by
 * kNumMeters, so adding a row here means raising that count as well.
 */
#include "MeterRegistry.h"

#include "FrequencyMeters.h"
#include "LevelMeters.h"
#include "LoudnessMeters.h"
#include "StereoMeters.h"
#include "SummaryMeters.h"

namespace lirn
{

const ContentRow kMeterRows[kNumMeters] = {
    { 100, "level", makeContent<M_Level> },
    { 101, "true peak", makeContent<M_TruePeak> },
    { 102, "loudness", makeContent<M_Loudness> },
    { 103, "loudness history", makeContent<M_LoudHist> },
    { 104, "spectrum", makeContent<M_Spectrum> },
    { 105, "spectrogram", makeContent<M_Spectrogram> },
    { 106, "goniometer", makeContent<M_Gonio> },
    { 107, "correlation", makeContent<M_CorrHist> },
    { 108, "stereo width", makeContent<M_Width> },
    { 109, "oscilloscope", makeContent<M_Scope> },
    { 110, "dynamics", makeContent<M_Dynamics> },
    { 111, "status", makeContent<M_Status> },
    { 112, "tonal balance", makeContent<M_Balance> },
    { 113, "numbers", makeContent<M_Numbers> },
};

} // namespace lirn
