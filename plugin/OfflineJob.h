#pragma once

#include "BeatTrack.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace lirn
{

/** A film's tempo when none is given: the beats are found in the audio. A tempo above 0 is a fixed
    clock; 0 is no tempo, the free-running clock. */
constexpr double kFindTempo = -1.0;

/** What an offline film is asked for, as its caller read it. */
struct OfflineRequest
{
    juce::String input, out;
    double start = 0.0, dur = 15.0, bpm = kFindTempo, beat0 = 0.0;
    int fps = 30;
    /** The film's shape by number (kFilmShapes): 1080 x 1920, 1080 x 1080 or 1920 x 1080; one
        below the first or above the last is that one. */
    int film = 0;
    std::optional<double> scale;
    /** An explicit size, used only when both are given. */
    std::optional<int> width, height;
};

/** The settings of an offline film once checked and clamped. */
struct OfflineSettings
{
    juce::String input, out;
    double start = 0.0, dur = 15.0, bpm = kFindTempo, beat0 = 0.0;
    int fps = 30, filmFormat = 1, width = 1080, height = 1920, totalFrames = 450;
    /** The frames filmed, [firstFrame, endFrame): a part of the film, or (endFrame 0) all of
        it. The frames before it are run for their state alone. */
    int firstFrame = 0, endFrame = 0;
};

/** An offline film's audio and settings; its frames are rendered one per render callback. */
struct OfflineJob
{
    /** The range's audio from the first pre-roll sample on. */
    std::vector<float> audioL, audioR;
    double sampleRate = 48000.0, bpm = 0.0, beat0 = 0.0;
    /** The beats found when the job has no tempo, on the range's time line (0 at its start). */
    BeatClock beats;
    int fps = 30, preroll = 0, totalFrames = 0, width = 0, height = 0, filmFormat = 1;
    /** The frames filmed, [firstFrame, endFrame) of totalFrames; endFrame 0 for up to the end. */
    int firstFrame = 0, endFrame = 0;
    /** The next sample handed to the analysis. */
    int64_t feedPos = 0;
    juce::String outPath;
    /** Why the job failed; empty when it did not. Written before `done` is published. */
    juce::String error;
    std::atomic<bool> done { false };
};

/** The settings of a request, clamped, or false with `error` set to one line: a duration that is
    not a finite positive number, a start that is negative or not finite, or a frame count beyond
    the int range are refused. */
bool checkOfflineRequest(const OfflineRequest& request, OfflineSettings& settings,
                         juce::String& error);

/** The request of the LIRN_* variables; numbers read as C's atof and atoi read them, so text that
    is not a number reads 0. `value` gives a variable's text, or nothing when it is unset. */
OfflineRequest
offlineRequestFromVariables(const std::function<std::optional<juce::String>(const char*)>& value);

/** Decodes the range with one second of pre-roll before it (when the file has it), up to the end
    of the frames filmed, into `job`; with kFindTempo, finds the beats of the whole range and a
    lead-in before it, the same for every part of the film,
    false with `error` set when the file cannot be read or the memory cannot be had. */
bool loadOfflineJob(const OfflineSettings& settings, OfflineJob& job, juce::String& error);

/** The first sample of frame n after the pre-roll: frames add up without drift. */
int64_t offlineFrameStart(int64_t frame, double sampleRate, int fps);

/** The next n samples of the job into L and R, silence past its end; the job moves on by n. */
void takeOfflineAudio(OfflineJob& job, float* L, float* R, int n);

} // namespace lirn
