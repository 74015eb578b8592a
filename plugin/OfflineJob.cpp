/*
 * Turns an offline request, read from named variables, into checked settings, then loads the
 * needed stretch of an audio file into memory as a job that the filming side draws from.
 * checkOfflineRequest validates and clamps the request and writes the settings only on success.
 * loadOfflineJob reads from up to one second before the start to the end of the range or of the
 * part, whichever is first, and finds beats when the tempo asks for it. offlineFrameStart and
 * takeOfflineAudio split that audio into per-frame runs, handing out silence once it runs out.
 */
#include "OfflineJob.h"

#include "AudioFileOpen.h"
#include "FilmShapes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

namespace lirn
{
namespace
{
constexpr int kMinFps = 10, kMaxFps = 60;
constexpr double kMinScale = 0.25, kMaxScale = 1.0;
constexpr double kPrerollSeconds = 1.0;
// The beat tracker locks within a few seconds: it starts this far before the range.
constexpr double kBeatLeadInSeconds = 10.0;
constexpr int kReadChunk = 1 << 16;

int even(int v)
{
    // Rounds down to even, so 719 becomes 718.
    return v / 2 * 2;
}

// A sample position of a time, kept inside 0..limit so no huge or negative time overflows.
int64_t samplesAt(double seconds, double rate, int64_t limit)
{
    // NaN and negative times both land on 0 below.
    const double at = seconds * rate;
    if (! (at > 0.0))
        return 0;
    return at >= static_cast<double>(limit) ? limit : static_cast<int64_t>(at);
}

double readDouble(const std::optional<juce::String>& text, double fallback)
{
    // Text that holds no number reads as 0, not as the fallback.
    return text ? std::strtod(text->toRawUTF8(), nullptr) : fallback;
}

int readInt(const std::optional<juce::String>& text, int fallback)
{
    if (! text)
        return fallback;
    const long v = std::strtol(text->toRawUTF8(), nullptr, 10);
    // A value outside the int range is clamped to its nearer end.
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}
// Reads [first, first + count) of the file into L and R, the left channel twice when mono.
void readStereo(juce::AudioFormatReader& reader, int64_t first, int64_t count,
                std::vector<float>& L, std::vector<float>& R)
{
    // A mono file reads only its left channel and copies it into R as well.
    const bool stereo = reader.numChannels > 1;
    L.assign(static_cast<size_t>(count), 0.0f);
    R.assign(static_cast<size_t>(count), 0.0f);
    juce::AudioBuffer<float> buffer(2, kReadChunk);
    // Reading in fixed chunks keeps the buffer at 65536 samples: 100000 samples take one full
    // chunk and then 34464.
    for (int64_t done = 0; done < count; done += kReadChunk)
    {
        const int n = static_cast<int>(std::min<int64_t>(kReadChunk, count - done));
        reader.read(&buffer, 0, n, first + done, true, stereo);
        std::copy_n(buffer.getReadPointer(0), n, L.begin() + done);
        std::copy_n(buffer.getReadPointer(stereo ? 1 : 0), n, R.begin() + done);
    }
}

// The beats of the whole range from a lead-in before it, whatever part of it is filmed.
BeatClock findRangeBeats(juce::AudioFormatReader& reader, const OfflineSettings& settings)
{
    const double sr = reader.sampleRate;
    const int64_t length = reader.lengthInSamples;
    // The lead-in is cut short at the file's start, so the shift below may be under ten seconds.
    const int64_t first = samplesAt(settings.start - kBeatLeadInSeconds, sr, length);
    const int64_t last = samplesAt(settings.start + settings.dur, sr, length);
    std::vector<float> L, R;
    readStereo(reader, first, std::max<int64_t>(0, last - first), L, R);
    auto beats = findBeats(L.data(), R.data(), L.size(), sr);
    // The tracker's times count from first; this shift makes them count from the range start, so
    // with a start of 30 s a beat 12 s into the read audio lands at 2 s.
    const double lead = static_cast<double>(first) / sr - settings.start;
    for (double& b : beats)
        b += lead;
    return BeatClock(std::move(beats));
}
} // namespace

bool checkOfflineRequest(const OfflineRequest& request, OfflineSettings& settings,
                         juce::String& error)
{
    if (! std::isfinite(request.dur) || request.dur <= 0.0)
    {
        error = "the duration must be a positive number of seconds";
        return false;
    }
    if (! std::isfinite(request.start) || request.start < 0.0)
    {
        error = "the start must be a number of seconds from 0 up";
        return false;
    }
    OfflineSettings s;
    s.input = request.input;
    s.out = request.out;
    s.start = request.start;
    s.dur = request.dur;
    // A non-finite tempo becomes 0; a finite one is raised to at least kFindTempo.
    s.bpm = std::isfinite(request.bpm) ? std::max(request.bpm, kFindTempo) : 0.0;
    s.beat0 = std::isfinite(request.beat0) ? request.beat0 : 0.0;
    s.fps = std::clamp(request.fps, kMinFps, kMaxFps);

    // At 25 fps, 10.02 s rounds 250.5 up to 251 frames, while 0.01 s at 30 fps rounds to 0 and is
    // refused below.
    const double frames = std::round(s.dur * s.fps);
    if (frames > static_cast<double>(INT_MAX))
    {
        error = "the duration gives more frames than a film can hold";
        return false;
    }
    if (frames < 1.0)
    {
        error = "the duration is shorter than one frame";
        return false;
    }
    s.totalFrames = static_cast<int>(frames);

    s.filmFormat = filmShapeNumber(request.film);
    const auto shape = filmShape(s.filmFormat);
    s.width = shape.width;
    s.height = shape.height;
    // The scale is clamped to 0.25..1 and each side rounded down to even: a 1920 by 1080 shape at
    // 0.3 gives 576 by 324.
    if (request.scale)
    {
        const double k =
            *request.scale < kMinScale ? kMinScale : std::min(kMaxScale, *request.scale);
        s.width = even(static_cast<int>(s.width * k));
        s.height = even(static_cast<int>(s.height * k));
    }
    // Sides given as a pair override both the shape and the scale.
    if (request.width && request.height)
    {
        s.width = even(std::clamp(*request.width, kMinFilmSide, kMaxFilmSide));
        s.height = even(std::clamp(*request.height, kMinFilmSide, kMaxFilmSide));
    }
    // settings is written only after every check has passed.
    settings = s;
    return true;
}

OfflineRequest
offlineRequestFromVariables(const std::function<std::optional<juce::String>(const char*)>& value)
{
    OfflineRequest r;
    // A missing variable keeps the request's default.
    r.input = value("LIRN_AUDITION").value_or(juce::String());
    r.out = value("LIRN_OUT").value_or(juce::String());
    r.start = readDouble(value("LIRN_START"), r.start);
    r.dur = readDouble(value("LIRN_DUR"), r.dur);
    r.fps = readInt(value("LIRN_FPS"), r.fps);
    r.bpm = readDouble(value("LIRN_BPM"), r.bpm);
    r.beat0 = readDouble(value("LIRN_BEAT0"), r.beat0);
    r.film = readInt(value("LIRN_FILM"), r.film);
    // A scale variable that is set but holds no number reads as 0, which the check raises to 0.25.
    if (const auto scale = value("LIRN_SCALE"))
        r.scale = readDouble(scale, 1.0);
    const auto w = value("LIRN_W"), h = value("LIRN_H");
    // Sides are taken only as a pair; one alone is ignored.
    if (w && h)
    {
        r.width = readInt(w, 0);
        r.height = readInt(h, 0);
    }
    return r;
}

bool loadOfflineJob(const OfflineSettings& settings, OfflineJob& job, juce::String& error)
{
    auto reader = openAudioFile(fileFromArgument(settings.input), error);
    if (reader == nullptr)
        return false;
    const double sr = reader->sampleRate;
    const int64_t length = reader->lengthInSamples;
    if (length <= 0)
    {
        error = "the file holds no audio";
        return false;
    }
    // first lies up to one second before the start; that preroll is fed to the analysis before
    // frame 0.
    const int64_t first = samplesAt(settings.start - kPrerollSeconds, sr, length);
    const int64_t begin = samplesAt(settings.start, sr, length);
    const int endFrame = settings.endFrame > 0 ? settings.endFrame : settings.totalFrames;
    // A part's frames never read past their end: the rest of the range stays on disk.
    const int64_t last = std::min(samplesAt(settings.start + settings.dur, sr, length),
                                  begin + offlineFrameStart(endFrame, sr, settings.fps));
    // With start 60 s, 48000 Hz, 30 fps, a 30 s range and endFrame 300, begin is 2880000 and last
    // 3360000, so count is 528000, of which 48000 are preroll.
    const int64_t count = std::max<int64_t>(0, last - first);
    try
    {
        readStereo(*reader, first, count, job.audioL, job.audioR);
        // Beats are searched only for a negative tempo; the search reads its own, longer stretch
        // of the file.
        job.beats = settings.bpm < 0.0 ? findRangeBeats(*reader, settings) : BeatClock();
    }
    catch (const std::bad_alloc&)
    {
        // Either vector may already be filled, so both are emptied to give back their memory.
        job.audioL = {};
        job.audioR = {};
        error = "not enough memory for this range of the file";
        return false;
    }
    job.sampleRate = sr;
    job.bpm = settings.bpm;
    job.beat0 = settings.beat0;
    job.fps = settings.fps;
    // A start under one second shortens the preroll: at 0.5 s it is half a second's samples.
    job.preroll = static_cast<int>(std::max<int64_t>(0, begin - first));
    job.totalFrames = settings.totalFrames;
    job.firstFrame = settings.firstFrame;
    job.endFrame = endFrame;
    job.width = settings.width;
    job.height = settings.height;
    job.filmFormat = settings.filmFormat;
    // Feeding starts at the first loaded sample, the preroll's.
    job.feedPos = 0;
    job.outPath = settings.out;
    return true;
}

int64_t offlineFrameStart(int64_t frame, double sampleRate, int fps)
{
    // Rounded to the nearest sample, so no frame start lies more than half a sample from its exact
    // time.
    return std::llround(static_cast<double>(frame) * sampleRate / fps);
}

void takeOfflineAudio(OfflineJob& job, float* L, float* R, int n)
{
    if (n <= 0)
        return;
    const auto size = static_cast<int64_t>(job.audioL.size());
    // Only what remains is copied and the rest zeroed: with 1000 samples, feedPos 900 and n 256,
    // 100 are copied and 156 zeroed.
    const auto available = static_cast<int>(std::clamp<int64_t>(size - job.feedPos, 0, n));
    if (available > 0)
    {
        std::copy_n(job.audioL.begin() + job.feedPos, available, L);
        std::copy_n(job.audioR.begin() + job.feedPos, available, R);
    }
    std::fill(L + available, L + n, 0.0f);
    std::fill(R + available, R + n, 0.0f);
    // feedPos advances by the full n even past the end, so later calls give only silence.
    job.feedPos += n;
}

} // namespace lirn
