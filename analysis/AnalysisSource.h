#pragma once

#include "Analyzer.h"
#include "Features.h"
#include "MeterSession.h"
#include "MeterUpdate.h"

#include <atomic>

namespace lirn
{

/** What the host tells the processor, published for the render thread and the meters. */
struct HostReadings
{
    std::atomic<int> blockSize { 0 };
    std::atomic<double> bpm { 120.0 }, ppq { 0.0 };
    std::atomic<bool> playing { false }, bpmKnown { false };
    /** Whether the tempo and position were found in the audio rather than given. */
    std::atomic<bool> found { false };
    /** Whether, without a tempo, the beats are found in the audio as it comes; a film's own
        clock turns it off. */
    std::atomic<bool> listen { true };

    HostInfo info() const
    {
        return { blockSize.load(), bpm.load(), playing.load(), bpmKnown.load(), found.load() };
    }

    Transport transport() const
    {
        return { bpm.load(), ppq.load(), playing.load(), bpmKnown.load(), listen.load() };
    }

    /** A film's own clock, `seconds` after its beat 0: playing at the given tempo, or stopped at
        120 bpm and unknown when it has none (0). */
    void setFilmClock(double tempo, double seconds)
    {
        const bool timed = tempo > 0.0;
        bpm.store(timed ? tempo : 120.0);
        bpmKnown.store(timed);
        playing.store(timed);
        found.store(false);
        listen.store(false);
        ppq.store(timed ? seconds * tempo / 60.0 : 0.0);
    }

    /** A clock driven by beats found in the audio: the tempo around now and the position in
        beats. */
    void setFoundClock(double tempo, double beats)
    {
        bpm.store(tempo);
        bpmKnown.store(true);
        playing.store(true);
        found.store(true);
        listen.store(false);
        ppq.store(beats);
    }
};

/** What a canvas measures from, borrowed from its owner: the processor, a tool or a test. */
struct AnalysisSource
{
    Analyzer& analyzer;
    MeterSession& meters;
    const HostReadings& host;
};

/** An analyzer, its meter data and host readings owned together: the source of a tool, a test or
    a benchmark that has no processor. */
struct AnalysisSession
{
    Analyzer analyzer;
    MeterSession meters;
    HostReadings host;

    AnalysisSource source() { return { analyzer, meters, host }; }
};

} // namespace lirn
