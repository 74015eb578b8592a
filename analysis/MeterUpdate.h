#pragma once

#include "Analyzer.h"
#include "MeterData.h"

#include <atomic>

namespace lirn
{

/** What the processor knows of the host, copied into the meter data every frame. */
struct HostInfo
{
    int blockSize = 0;
    double bpm = 120.0;
    bool playing = false;
    bool bpmKnown = false;
    bool bpmFound = false;
};

/** One frame of the meter data: ballistics and holds from the analyzer's latest values, then the
    analyzer's history events drained into the history, the gated integrated loudness, the
    loudness range and the maxima. When resetRequest is set it is consumed, the record is reset
    and the analyzer is asked to start over too. Runs on the render thread. */
void updateMeterData(MeterData& m, Analyzer& analyzer, const HostInfo& host, int targetIndex,
                     std::atomic<bool>& resetRequest, double dt);

/** The loudness range of every event drained so far (the update refreshes it every tenth). */
float loudnessRangeNow(const MeterData& m);

/** Gated integrated loudness (absolute gate -70 LUFS, relative gate -10 LU), given the momentary
    values above the absolute gate and the sum and count of their powers in arrival order. */
float integratedLoudness(const LoudnessSet& gated, double gateSum, int64_t gateCount);

/** Loudness range (EBU Tech 3342): 95th minus 10th percentile of the short-term values above the
    relative gate, given the values above the absolute gate and their power sum. */
float loudnessRange(const LoudnessSet& values, double powerSum);

/** The two percentiles the loudness range spans, in LUFS, low first; both -120 when there is no
    range (fewer than two values above the gates). */
struct RangeBounds
{
    double low = -120.0, high = -120.0;
};
RangeBounds loudnessRangeBounds(const LoudnessSet& values, double powerSum);

} // namespace lirn
