/*
 * Steps one analyzer, its features and the meter data through a stereo signal in display frames.
 * The time and frame length follow the signal, so state carries over between successive play
 * calls.
 */
#include "LiveMeters.h"

#include "MeterUpdate.h"

#include <algorithm>
#include <atomic>

namespace lirntest
{

LiveMeters::LiveMeters(double r) : rate(r)
{
    analyzer->prepare(rate);
    features->prepare(rate);
    data.reset();
}

void LiveMeters::play(const lirn::test::Stereo& signal, double fps)
{
    // At 48 kHz and 60 fps a frame is 800 samples.
    const size_t frame = static_cast<size_t>(rate / fps);
    // Always false, so updateMeterData never clears the statistics here.
    std::atomic<bool> noReset { false };
    for (size_t i = 0; i < signal.size(); i += frame)
    {
        // The last frame may be short, and dt follows its real length.
        const size_t n = std::min(frame, signal.size() - i);
        analyzer->process(signal.L.data() + i, signal.R.data() + i, static_cast<int>(n));
        const double dt = static_cast<double>(n) / rate;
        now += dt;
        features->update(*analyzer, now, {}, 1.0f);
        lirn::updateMeterData(data, *analyzer, {}, 0, noReset, dt);
    }
}

lirn::test::Stereo stereoOf(const std::vector<float>& s, float left, float right)
{
    lirn::test::Stereo out;
    for (float v : s)
    {
        out.L.push_back(left * v);
        out.R.push_back(right * v);
    }
    return out;
}

} // namespace lirntest
