#pragma once

#include "HistEvent.h"
#include "LoudnessSet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lirn
{

/** The per-frame snapshot the meters draw from: levels with ballistics and holds, loudness with
    gated integrated loudness, loudness range and maxima, stereo, DC, counters, host information
    and a 10-minute history. Whoever owns it keeps it behind a lock: a window's render thread
    and the owner's idle timer both update it (MeterSession). */
struct MeterData
{
    static constexpr size_t kHistoryLength = 6000; // 10 minutes of 100 ms events

    float peakL = kSilentDb, peakR = kSilentDb;
    float holdL = kSilentDb, holdR = kSilentDb;
    float rmsL = kSilentDb, rmsR = kSilentDb;
    float truePeakL = kSilentDb, truePeakR = kSilentDb;
    float truePeakHoldL = kSilentDb, truePeakHoldR = kSilentDb;
    float truePeakMax = kSilentDb;
    float momentary = kSilentDb, shortTerm = kSilentDb;
    float integrated = kSilentDb;
    float lra = 0.0f;
    float plr = 0.0f;
    float psr = 0.0f;
    float momentaryMax = kSilentDb, shortTermMax = kSilentDb;
    float correlation = 0.0f;
    float correlationMin = 1.0f;
    // Whether any block with signal on both channels has set correlationMin: until then there
    // was nothing to correlate and the minimum is no reading.
    bool correlationMeasured = false;
    float balance = 0.0f;
    float dcL = 0.0f, dcR = 0.0f;
    float samplePeakMax = kSilentDb;
    int64_t clipsL = 0, clipsR = 0, truePeakOvers = 0;
    double sampleRate = 48000.0;
    int blockSize = 0;
    float hostBpm = 120.0f;
    bool hostPlaying = false, hostBpmKnown = false;
    /** The tempo was found in the audio, not given by a host. */
    bool hostBpmFound = false;
    int channels = 2;
    std::vector<HistEvent> history;
    double elapsed = 0.0;
    int targetIndex = 0;

    // Working state of the update.
    double holdTimeL = 0.0, holdTimeR = 0.0, truePeakHoldTimeL = 0.0, truePeakHoldTimeR = 0.0;
    /** History events taken since the start or the last reset. */
    int64_t eventsTaken = 0;
    // The momentary values above the absolute gate, in fine bins, so that the relative gate's sum
    // is a look-up rather than a pass over the whole programme, in memory that does not grow.
    LoudnessSet gatedMomentary;
    // The short-term values the loudness range uses (full windows above -70 LUFS), binned so that
    // the range is a look-up, and the sum of their powers in arrival order.
    LoudnessSet lraValues;
    double lraPowerSum = 0.0;
    double gateSum = 0.0;
    int64_t gateCount = 0;
    float integratedCalc = kSilentDb, lraCalc = 0.0f;
    float momentaryMaxCalc = kSilentDb, shortTermMaxCalc = kSilentDb;
    float historyTruePeakMax = kSilentDb, historySamplePeakMax = kSilentDb;
    float plrCalc = 0.0f;
    int lraCounter = 0;
    // The analyzer's resets seen so far, and whether one this record asked for is still to come.
    uint32_t resetsSeen = 0;
    bool awaitingReset = false;
    /** The analyzer's resets applied when this record asked for one: the one it waits for is
        a later one, never an earlier one it had not seen yet. */
    uint32_t resetsBeforeRequest = 0;

    MeterData() { history.reserve(kHistoryLength); }

    /** Back to the start: every reading at its silent value, lists freed, history emptied; the
        record of the analyzer's resets is kept. */
    void reset();
};

} // namespace lirn
