/*
 * Wraps a two-channel libebur128 state for tests. Frames are interleaved into a reused buffer
 * before they are added, and each query reads one measure from the state.
 */
#include "ReferenceMeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace lirn::test
{

// The channel count is fixed at two. The modes flags choose which measures libebur128 tracks, so
// each query needs its mode enabled here.
ReferenceMeter::ReferenceMeter(double rate, int modes)
    : state(ebur128_init(2, static_cast<unsigned long>(rate), modes))
{
}

ReferenceMeter::~ReferenceMeter()
{
    ebur128_destroy(&state);
}

void ReferenceMeter::add(const float* L, const float* R, size_t n)
{
    interleaved.resize(2 * n);
    for (size_t i = 0; i < n; ++i)
    {
        interleaved[2 * i] = L[i];
        interleaved[2 * i + 1] = R[i];
    }
    ebur128_add_frames_float(state, interleaved.data(), n);
}

double ReferenceMeter::momentary() const
{
    double v = 0.0;
    ebur128_loudness_momentary(state, &v);
    return v;
}

double ReferenceMeter::shortTerm() const
{
    double v = 0.0;
    ebur128_loudness_shortterm(state, &v);
    return v;
}

double ReferenceMeter::integrated() const
{
    double v = 0.0;
    ebur128_loudness_global(state, &v);
    return v;
}

double ReferenceMeter::loudnessRange() const
{
    double v = 0.0;
    ebur128_loudness_range(state, &v);
    return v;
}

double ReferenceMeter::truePeakDb() const
{
    double l = 0.0, r = 0.0;
    ebur128_true_peak(state, 0, &l);
    ebur128_true_peak(state, 1, &r);
    // The floor of 1e-6 puts silence at -120 dBTP instead of taking the log of zero.
    return 20.0 * std::log10(std::max({ l, r, 1e-6 }));
}

} // namespace lirn::test
