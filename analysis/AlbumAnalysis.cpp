/*
 * Measures several analysed items as one programme. Each ok item's history events feed two pooled
 * loudness sets: one of momentary blocks for integrated loudness, and one of full-window
 * short-term values for loudness range. Peaks and maxima take the largest value seen, and counts
 * and durations add up. The pooled sets, with their power sums, then go through
 * integratedLoudness, loudnessRange and loudnessRangeBounds.
 */
#include "AlbumAnalysis.h"

#include "LoudnessSet.h"
#include "MeterUpdate.h"

#include <algorithm>
#include <cmath>

namespace lirn
{
namespace
{
// The test is strictly greater, so a block at exactly -70 LUFS enters neither set.
constexpr float kAbsoluteGate = -70.0f;

// Power of a loudness, 10^(L/10): -20 LUFS gives 0.01, and each 10 LU up multiplies it by ten.
double power(float lufs)
{
    return std::pow(10.0, lufs / 10.0);
}
} // namespace

FileAnalysis albumOf(const std::vector<const FileAnalysis*>& items)
{
    FileAnalysis album;
    album.ok = true;
    LoudnessSet gated, range;
    double gateSum = 0.0, rangeSum = 0.0;
    int64_t gateCount = 0;
    for (const auto* item : items)
    {
        // A null or failed item adds nothing, not even duration. With no usable item both sets
        // stay empty and the maxima keep FileAnalysis's defaults.
        if (item == nullptr || ! item->ok)
            continue;
        // The same blocks the item's own figures took: momentary values above the absolute gate,
        // and short-term values of whole 3 s windows above it.
        for (const auto& e : item->events)
        {
            if (e.momentary > kAbsoluteGate)
            {
                gated.insert(e.momentary, power(e.momentary));
                gateSum += power(e.momentary);
                ++gateCount;
            }
            if (e.shortTerm > kAbsoluteGate && e.shortTermSeconds >= 3.0f)
            {
                range.insert(e.shortTerm, power(e.shortTerm));
                rangeSum += power(e.shortTerm);
            }
        }
        album.momentaryMaxLufs = std::max(album.momentaryMaxLufs, item->momentaryMaxLufs);
        album.shortTermMaxLufs = std::max(album.shortTermMaxLufs, item->shortTermMaxLufs);
        album.truePeakMaxDbtp = std::max(album.truePeakMaxDbtp, item->truePeakMaxDbtp);
        album.samplePeakMaxDbfs = std::max(album.samplePeakMaxDbfs, item->samplePeakMaxDbfs);
        album.clips += item->clips;
        album.truePeakOvers += item->truePeakOvers;
        album.badSamples += item->badSamples;
        album.durationSeconds += item->durationSeconds;
    }
    album.integratedLufs = integratedLoudness(gated, gateSum, gateCount);
    album.lraLu = loudnessRange(range, rangeSum);
    const auto bounds = loudnessRangeBounds(range, rangeSum);
    album.lraLowLufs = static_cast<float>(bounds.low);
    album.lraHighLufs = static_cast<float>(bounds.high);
    // PLR is the peak over the loudness. A true peak of -1 dBTP over -14 LUFS gives 13 dB; without
    // integrated loudness it reads kSilentDb.
    album.plrDb =
        ! isAbsent(album.integratedLufs) ? album.truePeakMaxDbtp - album.integratedLufs : kSilentDb;
    return album;
}

} // namespace lirn
