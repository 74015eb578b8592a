// The beat tracker (its raw beats, the film's clock over them and the live clock) against
// material of known beats, side by side with `aubio beat` (Debian
// aubio-tools), the npm package music-tempo (when NODE_PATH reaches it) and bpm-tools' `bpm`
// (tempo only). Per file: the tempo found against the truth, the beat F-measure (a beat within
// 70 ms counts), the time to lock (the first found beat from which four in a row match), and the
// tracker's cost per second of audio.
#include "BeatTrack.h"
#include "Signals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace
{
// The references read 44.1 kHz best; every tracker gets the same file.
constexpr double kRate = 44100.0;
// Every material is rendered and tracked over 40 s.
constexpr double kSeconds = 40.0;
// 0.07 s is the tolerance used both for F-measure hits and for the lock check.
constexpr double kWindow = 0.07;
constexpr int kLockRun = 4;

// bpmFrom and bpmTo are equal for a steady tempo; breakFrom and breakTo, in seconds, are both 0
// unless a break is wanted, and all of them go straight to lirn::test::drums and beatTimes.
struct Material
{
    const char* name;
    double bpmFrom, bpmTo, swing = 0.5, breakFrom = 0.0, breakTo = 0.0;
};

struct Figures
{
    double tempo = 0.0; // 0: none
    double fMeasure = 0.0;
    double lock = -1.0; // seconds; -1: never
};

// Checks every truth beat without marking it used, so in the lock check two found beats may match
// the same truth beat.
bool matches(double t, const std::vector<double>& truth)
{
    for (const double b : truth)
        if (std::abs(b - t) <= kWindow)
            return true;
    return false;
}

// Greedy one-to-one matching: each found beat takes the first unused truth beat within the window,
// so duplicates near one beat score once. For example, 8 hits out of 8 found against 10 true beats
// give precision 1, recall 0.8 and F = 1.6 / 1.8 ≈ 0.889.
Figures score(double tempo, const std::vector<double>& found, const std::vector<double>& truth)
{
    Figures f;
    f.tempo = tempo;
    size_t hits = 0;
    std::vector<bool> used(truth.size(), false);
    for (const double t : found)
        for (size_t i = 0; i < truth.size(); ++i)
            if (! used[i] && std::abs(truth[i] - t) <= kWindow)
            {
                used[i] = true;
                hits += 1;
                break;
            }
    // An empty list gives 0 rather than dividing by zero; with both at 0, F is 0.
    const double precision = found.empty() ? 0.0 : double(hits) / double(found.size());
    const double recall = truth.empty() ? 0.0 : double(hits) / double(truth.size());
    f.fMeasure = precision + recall > 0.0 ? 2.0 * precision * recall / (precision + recall) : 0.0;
    // Written as i + kLockRun <= size so the unsigned subtraction cannot wrap; fewer than four
    // found beats leave lock at -1.
    for (size_t i = 0; i + kLockRun <= found.size(); ++i)
    {
        bool run = true;
        for (size_t j = i; j < i + kLockRun; ++j)
            run = run && matches(found[j], truth);
        if (run)
        {
            f.lock = found[i];
            break;
        }
    }
    return f;
}

// Runs the command through the shell and keeps the leading number of every line that starts with
// one; other lines are skipped, and a failed popen yields an empty list.
std::vector<double> readNumbers(const std::string& command)
{
    std::vector<double> values;
    if (FILE* p = popen(command.c_str(), "r"))
    {
        double v = 0.0;
        char line[256];
        while (std::fgets(line, sizeof line, p) != nullptr)
            if (std::sscanf(line, "%lf", &v) == 1)
                values.push_back(v);
        pclose(p);
    }
    return values;
}

// The clock's beats: the times its position passes a whole beat.
std::vector<double> clockBeats(const lirn::BeatClock& clock, double seconds)
{
    // Samples the position every 1 ms; when its integer part rises, a beat lies inside that step,
    // placed by linear interpolation. From 3.9 to 4.1 at t = 2.000 s, the beat is 2.000 − 0.001 ×
    // 0.1 / 0.2 = 1.9995 s.
    std::vector<double> beats;
    // A clock that found nothing yields no beats, which scores F = 0 and a lock of never.
    if (! clock.found())
        return beats;
    constexpr double kStep = 0.001;
    double last = clock.position(0.0);
    for (double t = kStep; t < seconds; t += kStep)
    {
        const double p = clock.position(t);
        // The p >= 0.0 test drops crossings that end below zero, so only beat 0 and later are
        // reported.
        if (std::floor(p) > std::floor(last) && p >= 0.0)
            beats.push_back(t - kStep * (p - std::floor(p)) / (p - last));
        last = p;
    }
    return beats;
}

// The live clock's beats, run as the render thread runs it: 60 frames a second.
std::vector<double> liveBeats(const lirn::test::Stereo& audio, double rate, double seconds)
{
    // The fed counter persists across frames, so each sample is pushed once, as a mono mix, up to
    // t × rate.
    constexpr double kFrame = 1.0 / 60.0;
    lirn::LiveBeatClock clock;
    clock.prepare(rate);
    std::vector<double> beats;
    double position = 0.0;
    size_t fed = 0;
    for (double t = kFrame; t < seconds; t += kFrame)
    {
        for (; fed < static_cast<size_t>(t * rate); ++fed)
            clock.push(0.5f * (audio.L[fed] + audio.R[fed]));
        const double before = position;
        position = clock.advance(position, kFrame);
        // Crossings count only while the clock reports itself locked, and they are interpolated at
        // frame resolution, 1/60 s, rather than 1 ms.
        if (clock.locked() && std::floor(position) > std::floor(before))
            beats.push_back(t - kFrame * (position - std::floor(position)) / (position - before));
    }
    return beats;
}

void row(const char* name, const char* tracker, double truth, const Figures& f)
{
    char tempo[32] = "none", error[32] = "";
    if (f.tempo > 0.0)
    {
        std::snprintf(tempo, sizeof tempo, "%.2f", f.tempo);
        std::snprintf(error, sizeof error, "%+.2f %%", 100.0 * (f.tempo / truth - 1.0));
    }
    char lock[32] = "never";
    if (f.lock >= 0.0)
        std::snprintf(lock, sizeof lock, "%.2f s", f.lock);
    std::printf("| %-14s | %-13s | %6.1f | %8s | %8s | %5.3f | %7s |\n", name, tracker, truth,
                tempo, error, f.fMeasure, lock);
}
} // namespace

int main(int argc, char** argv)
{
    // With an argument, that directory keeps the rendered files; otherwise a fresh temporary name
    // is made into a directory and removed at the end.
    const juce::File dir = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile(argv[1])
                                    : juce::File::createTempFile("lirn-beats");
    dir.createDirectory();
    // Fields not given keep their defaults: swing 0.5 and no break.
    const Material materials[] = {
        { "70", 70.0, 70.0 },           { "87", 87.0, 87.0 },
        { "100", 100.0, 100.0 },        { "120", 120.0, 120.0 },
        { "128", 128.0, 128.0 },        { "140", 140.0, 140.0 },
        { "174", 174.0, 174.0 },        { "100 swing", 100.0, 100.0, 0.66 },
        { "120 to 128", 120.0, 128.0 }, { "120 4-bar break", 120.0, 120.0, 0.5, 16.0, 24.0 },
    };
    std::printf(
        "| file (BPM)     | tracker       |  truth |    tempo |    error | F(70) |    lock |\n"
        "|---|---|---|---|---|---|---|\n");
    double analysisSeconds = 0.0, audioSeconds = 0.0;
    for (const auto& m : materials)
    {
        // A break keeps the pulse: its beats are asked for too.
        const auto truth = lirn::test::beatTimes(kSeconds, m.bpmFrom, m.bpmTo);
        const auto audio =
            lirn::test::drums(kRate, kSeconds, truth, m.swing, m.breakFrom, m.breakTo);
        // The truth column is the mean of a ramp's ends, so "120 to 128" is scored against 124.
        const double mean = 0.5 * (m.bpmFrom + m.bpmTo);

        // Only findBeats and the BeatClock construction are timed; the live clock and the
        // references are not.
        const auto start = std::chrono::steady_clock::now();
        const auto found = lirn::findBeats(audio.L.data(), audio.R.data(), audio.size(), kRate);
        const lirn::BeatClock clock(found);
        analysisSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        audioSeconds += kSeconds;
        // Both rows take their tempo from the raw found beats; only the clock row scores the beats
        // the clock's position passes.
        row(m.name, "LIRN clock", mean,
            score(lirn::tempoOf(found).value_or(0.0), clockBeats(clock, kSeconds), truth));
        row(m.name, "LIRN tracker", mean, score(lirn::tempoOf(found).value_or(0.0), found, truth));
        const auto live = liveBeats(audio, kRate, kSeconds);
        row(m.name, "LIRN live", mean, score(lirn::tempoOf(live).value_or(0.0), live, truth));

        // The same audio for the references: a WAV for aubio, raw floats for the others.
        const auto wav = dir.getChildFile(juce::String(m.name).replaceCharacter(' ', '-') + ".wav");
        const auto raw = wav.withFileExtension("f32");
        // Deleted first because a juce::FileOutputStream opened on an existing file writes after
        // its old contents.
        wav.deleteFile();
        {
            juce::WavAudioFormat format;
            // The writer is destroyed at the closing brace, which finishes the WAV before aubio
            // reads it; only the left channel is written, as mono 16-bit.
            std::unique_ptr<juce::AudioFormatWriter> w(
                format.createWriterFor(new juce::FileOutputStream(wav), kRate, 1, 16, {}, 0));
            const float* channels[] = { audio.L.data() };
            w->writeFromFloatArrays(channels, 1, static_cast<int>(audio.size()));
        }
        // The left channel as native 32-bit floats, the input read by both music-tempo and bpm.
        raw.replaceWithData(audio.L.data(), audio.size() * sizeof(float));
        const auto quoted = [](const juce::File& f)
        { return f.getFullPathName().quoted('\'').toStdString(); };

        // aubio prints beat times one per line; its tempo is derived from those beats with the
        // same tempoOf as LIRN's.
        const auto aubioBeats = readNumbers("aubio beat " + quoted(wav) + " 2>/dev/null");
        row(m.name, "aubio beat", mean,
            score(lirn::tempoOf(aubioBeats).value_or(0.0), aubioBeats, truth));
        auto mt =
            readNumbers("node " + std::string(LIRN_BEAT_REFS) + " " + quoted(raw) + " 2>/dev/null");
        if (! mt.empty())
        {
            const double tempo = mt.front();
            mt.erase(mt.begin());
            row(m.name, "music-tempo", mean, score(tempo, mt, truth));
        }
        const auto bpm = readNumbers("bpm < " + quoted(raw) + " 2>/dev/null");
        if (! bpm.empty())
            row(m.name, "bpm-tools", mean, score(bpm.front(), {}, truth));
    }
    // For example, 10 materials × 40 s = 400 s of audio; 2 s of analysis prints 5.00 ms.
    std::printf("\nLIRN's tracker and clock: %.2f ms of one core per second of audio\n",
                1000.0 * analysisSeconds / audioSeconds);
    if (argc <= 1)
        dir.deleteRecursively();
    return 0;
}
