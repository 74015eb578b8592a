/*
 * Tests the film recorder VideoRec and the Encoder under it, reading back what was written with
 * ffprobe and ffmpeg. Synthetic BGRA frames are turned into planes as the canvas does. record
 * follows the call order a film needs: start, then each frame's audio and the frame, then stop,
 * poll finished, and takeFinished for the result. The tests cover bit rates, stream shapes and
 * codecs, audio level and pitch at many sample rates, and gaps in the audio. They also cover
 * cropping, full queues, start failures, file names, write failures, and results kept until they
 * are taken.
 */
#include "VideoRec.h"
#include "BitRates.h"
#include "Encoder.h"
#include "FilmPlanes.h"
#include "FilmProbe.h"
#include "Signals.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <future>
#include <sys/resource.h>
#include <thread>
#include <vector>

using lirnfilm::QueueMode;
using lirnfilm::VideoRec;
using namespace lirn::test;

namespace
{
constexpr double kRate = 48000.0;

/** A frame of w x h BGRA pixels, rows bottom-up as read back from GL: the top half (as seen)
    one colour, the bottom half another, with a moving bar so frames differ. */
std::vector<unsigned char> bgraFrameOf(int w, int h, int n, juce::Colour top, juce::Colour bottom)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int row = 0; row < h; ++row)
    {
        // Buffer row 0 is the picture's bottom, so the colour is chosen by the row as seen from
        // the top.
        const int seenRow = h - 1 - row;
        const auto c = seenRow < h / 2 ? top : bottom;
        for (int x = 0; x < w; ++x)
        {
            // The white bar moves 7 pixels a frame and wraps at w.
            const bool bar = std::abs(x - (n * 7) % w) < 4;
            auto* p = &pixels[(static_cast<size_t>(row) * static_cast<size_t>(w) + x) * 4];
            // Bytes are stored as B, G, R, A.
            p[0] = bar ? 255 : c.getBlue();
            p[1] = bar ? 255 : c.getGreen();
            p[2] = bar ? 255 : c.getRed();
            p[3] = 255;
        }
    }
    return pixels;
}

/** The frame as the canvas hands it to the recorder. */
lirn::FilmPlanes planesOf(const std::vector<unsigned char>& bgra, int w, int h)
{
    lirn::FilmPlanes planes;
    planes.resize(w, h);
    lirn::planesFromBgra(bgra.data(), planes);
    return planes;
}

lirn::FilmPlanes frameOf(int w, int h, int n, juce::Colour top, juce::Colour bottom)
{
    return planesOf(bgraFrameOf(w, h, n, top, bottom), w, h);
}

void pushPlanes(lirnfilm::VideoRec& rec, const lirn::FilmPlanes& frame, double seconds)
{
    rec.pushFrame(frame.luma.data(), frame.chroma.data(), frame.width, frame.height, seconds);
}

/** Records `frames` frames at exact times with the audio of each frame before it, waiting for
    room as the offline render does. Returns the film's path, or empty when it failed. */
juce::File record(VideoRec& rec, const juce::File& path, int w, int h, int fps, bool mp4,
                  int frames, const std::vector<float>& audio = {}, double rate = kRate)
{
    if (! rec.start(path.getFullPathName().toRawUTF8(), w, h, rate, fps, mp4, QueueMode::waiting))
        return {};
    const auto frame = frameOf(w, h, 0, juce::Colours::red, juce::Colours::blue);
    std::vector<float> silence;
    int64_t fed = 0;
    for (int n = 0; n < frames; ++n)
    {
        // upTo is the total sample count through frame n, so each frame's count comes from rounded
        // totals and never drifts; at 48000 Hz and 30 fps frame 0 takes samples 0 to 1600, frame 1
        // 1600 to 3200.
        const int64_t upTo = std::llround((n + 1) * rate / fps);
        const int count = static_cast<int>(upTo - fed);
        const float* samples = nullptr;
        // When the given audio does not reach upTo, the frame gets the same number of silent
        // samples instead.
        if (audio.size() >= static_cast<size_t>(2 * upTo))
            samples = audio.data() + 2 * fed;
        else
        {
            silence.assign(2 * static_cast<size_t>(count), 0.0f);
            samples = silence.data();
        }
        rec.pushAudio(samples, count);
        fed = upTo;
        // The same picture every frame; only the timestamp changes with n.
        pushPlanes(rec, frame, static_cast<double>(n) / fps);
    }
    rec.stop();
    // No time limit here, unlike waitFinished: a recorder that never finishes hangs the test.
    while (! rec.finished.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto result = rec.takeFinished();
    if (! result || ! result->error.empty())
    {
        // A failure is both reported and returned as an empty File, which the callers' path
        // comparisons then catch.
        ADD_FAILURE() << (result ? result->error : "no result");
        return {};
    }
    return juce::File(result->path);
}

void waitFinished(VideoRec& rec)
{
    // Polls for at most 2000 × 5 ms, ten seconds.
    for (int i = 0; i < 2000 && ! rec.finished.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(rec.finished.load());
}

struct Shape
{
    int w, h, filmW, filmH, fps;
    bool mp4;
};
} // namespace

TEST(VideoRec, BitRatesFollowTheSizeAndTheSampleRate)
{
    // The 3840×2160 rate is well below four times the 1920×1080 one, so video rate is not
    // proportional to area at that size; audio rates step down with the sample rate.
    EXPECT_EQ(lirnfilm::videoBitRate(1920, 1080), 18662400);
    EXPECT_EQ(lirnfilm::videoBitRate(3840, 2160), 30000000);
    EXPECT_EQ(lirnfilm::audioBitRate(48000), 256000);
    EXPECT_EQ(lirnfilm::audioBitRate(32000), 128000);
    EXPECT_EQ(lirnfilm::audioBitRate(22050), 96000);
}

// Every shape of the film menu in both containers, an odd size among them.
TEST(VideoRec, FilmsOfEveryShapeAndContainerProbeRight)
{
    // The fourth shape records 1081×1921 and expects a 1080×1920 film, so an odd size loses a
    // pixel on each side.
    const Shape shapes[] = {
        { 1080, 1920, 1080, 1920, 30, true }, { 1080, 1080, 1080, 1080, 30, false },
        { 1920, 1080, 1920, 1080, 60, true }, { 1081, 1921, 1080, 1920, 60, false },
        { 2200, 1360, 2200, 1360, 30, true },
    };
    ScratchFolder scratch;
    VideoRec rec;
    for (const auto& s : shapes)
    {
        SCOPED_TRACE(juce::String(s.w) + "x" + juce::String(s.h) + (s.mp4 ? " mp4" : " mov"));
        // Half a second of frames at each rate.
        const int frames = s.fps / 2;
        const auto path = scratch.folder.getChildFile(juce::String("film ") + juce::String(s.w) +
                                                      (s.mp4 ? ".mp4" : ".mov"));
        const auto film = record(rec, path, s.w, s.h, s.fps, s.mp4, frames);
        ASSERT_EQ(film, path);
        const auto streams = probeFilm(film);
        ASSERT_EQ(streams.size(), 2u);
        const auto& v = streams[0];
        const auto& a = streams[1];
        EXPECT_EQ(v.codec, "h264");
        EXPECT_EQ(v.profile, "High");
        EXPECT_EQ(v.width, s.filmW);
        EXPECT_EQ(v.height, s.filmH);
        EXPECT_EQ(v.frameRate, juce::String(s.fps) + "/1");
        EXPECT_EQ(v.frames, frames);
        EXPECT_EQ(a.codec, s.mp4 ? "aac" : "pcm_s16le");
        EXPECT_EQ(a.sampleRate, 48000);
        EXPECT_EQ(a.channels, 2);
        // The audio must end within one frame's duration of the video.
        EXPECT_NEAR(a.duration, v.duration, 1.0 / s.fps);
        // In waiting mode no frame is expected to be dropped.
        EXPECT_EQ(rec.stats().dropped, 0);
    }
    // Nothing but the films: no temporary file is left beside them.
    EXPECT_EQ(scratch.folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 5);
}

TEST(VideoRec, AToneComesBackAtItsLevel)
{
    // A -20 dB sine, the same on both channels, for two seconds to match 60 frames at 30 fps.
    const double amplitude = gainOf(-20.0);
    const auto tone = sine(kRate, 1000.0, amplitude, 2.0);
    std::vector<float> interleaved;
    for (float v : tone)
    {
        interleaved.push_back(v);
        interleaved.push_back(v);
    }
    ScratchFolder scratch;
    VideoRec rec;
    for (const bool mp4 : { true, false })
    {
        SCOPED_TRACE(mp4 ? "mp4" : "mov");
        const auto film = record(rec, scratch.folder.getChildFile(mp4 ? "t.mp4" : "t.mov"), 320,
                                 240, 30, mp4, 60, interleaved);
        const auto decoded = decodeFilmAudio(film);
        ASSERT_GT(decoded.size(), 2u * 48000u);
        // The middle second, away from the encoder's start and end.
        double sum = 0.0;
        // Sample 24000 to 72000 of each channel, doubled for interleaving.
        const size_t from = 2 * 24000, to = 2 * 72000;
        for (size_t i = from; i < to; ++i)
            sum += decoded[i] * decoded[i];
        // A sine's peak is sqrt(2) times its RMS, so sqrt(2 × mean square) is the amplitude and a
        // -20 dB tone reads about -20 here.
        const double peakDb = 20.0 * std::log10(std::sqrt(2.0 * sum / double(to - from)));
        EXPECT_NEAR(peakDb, -20.0, 0.2);
    }
}

TEST(VideoRec, AacTakesEverySourceRateAndTheToneKeepsItsPitchAndLevel)
{
    struct Case
    {
        int rate;
        bool mp4;
        int filmRate;
    };
    // AAC stops at 48 kHz here; PCM keeps every rate.
    const Case cases[] = {
        { 44100, true, 44100 },  { 48000, true, 48000 },    { 96000, true, 48000 },
        { 176400, true, 48000 }, { 192000, true, 48000 },   { 768000, true, 48000 },
        { 37800, true, 48000 },  { 192000, false, 192000 },
    };
    ScratchFolder scratch;
    VideoRec rec;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.rate) + (c.mp4 ? " mp4" : " mov"));
        const auto tone = sine(c.rate, 1000.0, gainOf(-20.0), 1.0);
        std::vector<float> interleaved;
        for (float v : tone)
            interleaved.insert(interleaved.end(), { v, v });
        const auto film = record(
            rec, scratch.folder.getChildFile(juce::String(c.rate) + (c.mp4 ? ".mp4" : ".mov")), 64,
            64, 30, c.mp4, 30, interleaved, c.rate);
        const auto streams = probeFilm(film);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[1].sampleRate, c.filmRate);
        EXPECT_NEAR(streams[1].duration, 1.0, 0.05);
        // The middle half second: its level, and its pitch by the zero crossings.
        const auto decoded = decodeFilmAudio(film);
        // From a quarter to three quarters of a second: at 48000 Hz, interleaved indices 24000 to
        // 72000.
        const size_t from = 2 * static_cast<size_t>(c.filmRate / 4),
                     to = 2 * static_cast<size_t>(3 * c.filmRate / 4);
        ASSERT_GT(decoded.size(), to);
        double sum = 0.0;
        int crossings = 0;
        // Stepping by 2 reads the left channel only: (to - from) / 2 samples, so 4 × sum / (to -
        // from) is twice their mean square.
        for (size_t i = from; i < to; i += 2)
        {
            sum += decoded[i] * decoded[i];
            // A crossing is a sign change between neighbouring left samples; the first sample has
            // no neighbour to compare.
            crossings += i > from && (decoded[i - 2] < 0.0f) != (decoded[i] < 0.0f);
        }
        EXPECT_NEAR(20.0 * std::log10(std::sqrt(4.0 * sum / double(to - from))), -20.0, 0.2);
        // A 1000 Hz tone changes sign twice a cycle, so half a second holds 1000 crossings at any
        // sample rate; a wrong resampling ratio would shift the count.
        EXPECT_NEAR(crossings, 1000, 2);
    }
}

TEST(VideoRec, AGapInTheAudioOfAnyLengthIsSilenceInItsPlace)
{
    // A second of tone, a gap (audio a live film's writer could not take), another second.
    const auto tone = sine(kRate, 1000.0, gainOf(-20.0), 1.0);
    std::vector<float> interleaved;
    for (float v : tone)
        interleaved.insert(interleaved.end(), { v, v });
    // The peak level of a tone from its mean square, in a stretch of the decoded audio.
    const auto levelDb = [](const std::vector<float>& s, double from, double to)
    {
        double sum = 0.0;
        // Seconds become interleaved indices at kRate; both channels are summed, so 2 × sum / (b -
        // a) is twice the mean square, and 10 log10 of it matches the 20 log10 of the peak used
        // elsewhere.
        const auto a = 2 * static_cast<size_t>(from * kRate),
                   b = 2 * static_cast<size_t>(to * kRate);
        for (size_t i = a; i < b && i < s.size(); ++i)
            sum += s[i] * s[i];
        // The 1e-12 keeps the log finite on pure silence, near -120 dB.
        return 10.0 * std::log10(2.0 * sum / double(b - a) + 1e-12);
    };
    ScratchFolder scratch;
    for (const double gap : { 2.0, 12.0, 100.0 })
    {
        SCOPED_TRACE(gap);
        const auto path = scratch.folder.getChildFile(juce::String(gap) + ".mp4").getFullPathName();
        lirnfilm::Encoder encoder;
        lirnfilm::EncoderSettings settings;
        settings.width = settings.height = 64;
        settings.fps = 30;
        ASSERT_EQ(encoder.open(path.toStdString(), settings), "");
        const int frames = static_cast<int>(tone.size());
        // Audio goes in with its start sample: the first second at 0, the second at (1 + gap) ×
        // 48000, leaving gap seconds with no audio.
        ASSERT_EQ(encoder.audio(interleaved.data(), frames, 0), "");
        const auto second = static_cast<int64_t>((1.0 + gap) * kRate);
        ASSERT_EQ(encoder.audio(interleaved.data(), frames, second), "");
        ASSERT_EQ(encoder.finish(), "");
        const auto decoded = decodeFilmAudio(juce::File(path));
        // The decoded length includes the gap: a 2 s gap gives about 4 s.
        EXPECT_NEAR(decoded.size() / 2 / kRate, gap + 2.0, 0.05);
        EXPECT_NEAR(levelDb(decoded, 0.25, 0.75), -20.0, 0.3);
        // From 1.25 to 0.75 + gap stays inside the gap, a quarter second clear of each tone; for
        // gap 2 that is 1.25 to 2.75.
        EXPECT_LT(levelDb(decoded, 1.25, 0.75 + gap), -80.0);
        EXPECT_NEAR(levelDb(decoded, gap + 1.25, gap + 1.75), -20.0, 0.3);
    }
}

TEST(VideoRec, FramesKeepTheirTopLeftPartTopRowFirst)
{
    ScratchFolder scratch;
    VideoRec rec;
    const int w = 320, h = 240;
    ASSERT_TRUE(rec.start(scratch.folder.getChildFile("crop.mp4").getFullPathName().toRawUTF8(), w,
                          h, kRate, 30, true, QueueMode::waiting));
    // Larger than the film: its top-left part is red on top; below and right of it green.
    const int bigW = w + 40, bigH = h + 30;
    auto big = bgraFrameOf(bigW, bigH, 0, juce::Colours::red, juce::Colours::green);
    for (int row = 0; row < bigH; ++row)
        for (int x = 0; x < bigW; ++x)
        {
            // Every pixel is rewritten: inside the film's 320×240 top-left region red above its
            // middle and blue below, green everywhere outside it.
            const int seenRow = bigH - 1 - row;
            auto* p = &big[(static_cast<size_t>(row) * bigW + x) * 4];
            const bool topLeftTop = x < w && seenRow < h / 2;
            // B, G, R order: blue byte 255 in the region's lower half, green byte 255 outside the
            // region.
            p[0] = topLeftTop ? 0 : (x < w && seenRow < h ? 255 : 0);
            p[1] = topLeftTop ? 0 : (x < w && seenRow < h ? 0 : 255);
            p[2] = topLeftTop ? 255 : 0;
        }
    // 1600 samples is one frame of audio at 48000 Hz and 30 fps.
    const std::vector<float> audio(2 * 1600, 0.0f);
    rec.pushAudio(audio.data(), 1600);
    pushPlanes(rec, planesOf(big, bigW, bigH), 0.0);
    // Smaller than the film: ignored.
    const auto small = frameOf(w - 2, h, 0, juce::Colours::white, juce::Colours::white);
    pushPlanes(rec, small, 1.0 / 30);
    rec.stop();
    waitFinished(rec);
    const auto result = rec.takeFinished();
    ASSERT_TRUE(result && result->error.empty());
    // offered stays at 1, so the smaller frame is not counted at all.
    EXPECT_EQ(rec.stats().offered, 1);

    const auto pixels = decodeFilmFrame(juce::File(result->path), 0, w, h);
    ASSERT_FALSE(pixels.empty());
    const auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * w + x) * 3]; };
    // decodeFilmFrame gives R, G, B order; the loose bounds allow for lossy coding.
    EXPECT_GT(at(w / 2, 10)[0], 200); // red on top
    EXPECT_LT(at(w / 2, 10)[2], 60);
    EXPECT_GT(at(w / 2, h - 10)[2], 200); // blue below, not green from outside the film
    EXPECT_LT(at(w / 2, h - 10)[1], 60);
    // The bottom-right corner lies in the film but borders the green area of the larger frame, so
    // any shift or scaling would bring green in.
    EXPECT_LT(at(w - 3, h - 3)[1], 60);
}

TEST(VideoRec, AFullQueueDropsWhenLiveAndWaitsWhenOffline)
{
    ScratchFolder scratch;
    const int w = 64, h = 64;
    const auto frame = frameOf(w, h, 0, juce::Colours::red, juce::Colours::blue);
    const std::vector<float> audio(2 * 800, 0.0f);

    // Video is held until the first audio: the queue fills at four frames.
    {
        VideoRec rec;
        ASSERT_TRUE(rec.start(scratch.folder.getChildFile("live.mp4").getFullPathName().toRawUTF8(),
                              w, h, kRate, 60, true, QueueMode::live));
        // Live mode never blocks the caller, so frames beyond the queue's room are dropped as they
        // are pushed.
        for (int n = 0; n < 10; ++n)
            pushPlanes(rec, frame, n / 60.0);
        EXPECT_EQ(rec.stats().offered, 10);
        EXPECT_EQ(rec.stats().dropped, 6);
        rec.stop();
        waitFinished(rec);
        // Stopping still writes the four held frames.
        EXPECT_EQ(rec.stats().written, 4);
    }
    {
        VideoRec rec;
        ASSERT_TRUE(rec.start(scratch.folder.getChildFile("wait.mp4").getFullPathName().toRawUTF8(),
                              w, h, kRate, 60, true, QueueMode::waiting));
        for (int n = 0; n < 4; ++n)
            pushPlanes(rec, frame, n / 60.0);
        // The fifth push runs on its own thread because in waiting mode it blocks until the queue
        // has room.
        auto fifth = std::async(std::launch::async, [&] { pushPlanes(rec, frame, 4 / 60.0); });
        // Still blocked after 150 ms.
        EXPECT_EQ(fifth.wait_for(std::chrono::milliseconds(150)), std::future_status::timeout);
        rec.pushAudio(audio.data(), 800); // the writer takes video again: room for the fifth
        fifth.wait();
        rec.stop();
        waitFinished(rec);
        // All five frames reach the file and none is dropped.
        EXPECT_EQ(rec.stats().written, 5);
        EXPECT_EQ(rec.stats().dropped, 0);
    }
}

TEST(VideoRec, StartFailuresSayWhyAndLeaveNothing)
{
    ScratchFolder scratch;
    const auto aFile = scratch.folder.getChildFile("plain");
    aFile.replaceWithText("x");
    struct Case
    {
        juce::String path;
        int w, h;
        const char* why;
    };
    // Expected reasons: a folder that does not exist, a path below a plain file, and a size the
    // encoder refuses.
    const Case cases[] = {
        { "/nonexistent-lirn-folder/f.mp4", 320, 240, "cannot write to /nonexistent-lirn-folder" },
        { aFile.getChildFile("f.mp4").getFullPathName(), 320, 240, "cannot write to" },
        { scratch.folder.getChildFile("tiny.mp4").getFullPathName(), 8, 8,
          "the encoder rejected this size or audio format" },
    };
    VideoRec rec;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(rec.start(c.path.toRawUTF8(), c.w, c.h, kRate, 60, true));
        // Only the start of the message is checked, so detail may follow it.
        EXPECT_TRUE(juce::String(rec.error).startsWith(c.why)) << rec.error;
        EXPECT_FALSE(rec.recording.load());
    }
    // The plain file is the only child: failed starts leave no film and no temporary file.
    EXPECT_EQ(scratch.folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);

    // Starting while recording changes nothing, not even the last error.
    ASSERT_TRUE(rec.start(scratch.folder.getChildFile("a.mp4").getFullPathName().toRawUTF8(), 64,
                          64, kRate, 60, true));
    // Setting error by hand shows whether the second start writes to it.
    rec.error = "kept";
    EXPECT_FALSE(rec.start(scratch.folder.getChildFile("b.mp4").getFullPathName().toRawUTF8(), 64,
                           64, kRate, 60, true));
    EXPECT_EQ(rec.error, "kept");
    rec.stop();
}

// A generated name never overwrites; a given path is replaced only by a finished film.
TEST(VideoRec, NamesAreNeverOverwrittenUnlessReplacing)
{
    ScratchFolder scratch;
    const auto path = scratch.folder.getChildFile("LIRN 2026-01-01 10.00.00.mp4");
    path.replaceWithText("an older film");
    VideoRec rec;
    // With the last argument false an existing file is kept, and the film takes a free name with "
    // 2" before the extension.
    ASSERT_TRUE(rec.start(path.getFullPathName().toRawUTF8(), 64, 64, kRate, 30, true,
                          QueueMode::waiting, false));
    const std::vector<float> audio(2 * 1600, 0.0f);
    const auto frame = frameOf(64, 64, 0, juce::Colours::red, juce::Colours::blue);
    rec.pushAudio(audio.data(), 1600);
    pushPlanes(rec, frame, 0.0);
    rec.stop();
    waitFinished(rec);
    const auto result = rec.takeFinished();
    ASSERT_TRUE(result && result->error.empty());
    EXPECT_EQ(juce::File(result->path).getFileName(), "LIRN 2026-01-01 10.00.00 2.mp4");
    EXPECT_EQ(path.loadFileAsString(), "an older film");

    // record's call leaves that argument out, and the finished film is expected at the path
    // itself, replacing the old file.
    const auto replaced = record(rec, path, 64, 64, 30, true, 2);
    EXPECT_EQ(replaced, path);
    EXPECT_FALSE(probeFilm(path).empty());
}

// A disk that fills up (a file size limit here) or a folder that goes away while writing.
TEST(VideoRec, AFilmThatCannotBeWrittenIsReportedAndRemoved)
{
    ScratchFolder scratch;
    const auto path = scratch.folder.getChildFile("full.mp4");
    path.replaceWithText("the old film");
    const int w = 640, h = 480;
    const std::vector<float> audio(2 * 1600, 0.0f);
    juce::Random random(3);
    std::vector<unsigned char> noise(static_cast<size_t>(w) * h * 4);

    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Ignoring SIGXFSZ turns a write past the size limit into a failed write instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // The soft limit caps each file this process writes at 300000 bytes.
    small.rlim_cur = 300000;
    setrlimit(RLIMIT_FSIZE, &small);
    VideoRec rec;
    ASSERT_TRUE(
        rec.start(path.getFullPathName().toRawUTF8(), w, h, kRate, 30, true, QueueMode::waiting));
    // Random noise compresses poorly, so the film passes the limit within a few frames; the loop
    // ends once the recorder stops recording.
    for (int n = 0; n < 120 && rec.recording.load(); ++n)
    {
        for (auto& b : noise)
            b = static_cast<unsigned char>(random.nextInt(256));
        rec.pushAudio(audio.data(), 1600);
        // Luma and chroma both point into the noise buffer, chroma starting after the w × h luma
        // bytes.
        rec.pushFrame(noise.data(), noise.data() + static_cast<size_t>(w) * h, w, h, n / 30.0);
    }
    rec.stop();
    waitFinished(rec);
    // Limit and handler are restored once the recorder has finished, before the result is checked.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    auto result = rec.takeFinished();
    ASSERT_TRUE(result.has_value());
    // The message must start with "could not"; the old film is untouched and no other file is
    // left.
    EXPECT_TRUE(juce::String(result->error).startsWith("could not")) << result->error;
    EXPECT_EQ(path.loadFileAsString(), "the old film");
    EXPECT_EQ(scratch.folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);

    // The folder removed under a running film.
    const auto gone = scratch.folder.getChildFile("gone");
    gone.createDirectory();
    ASSERT_TRUE(rec.start(gone.getChildFile("f.mov").getFullPathName().toRawUTF8(), 64, 64, kRate,
                          30, false, QueueMode::waiting));
    const auto frame = frameOf(64, 64, 0, juce::Colours::red, juce::Colours::blue);
    rec.pushAudio(audio.data(), 1600);
    pushPlanes(rec, frame, 0.0);
    // The folder goes while the writer may still be working on the pushed frame.
    gone.deleteRecursively();
    rec.stop();
    waitFinished(rec);
    result = rec.takeFinished();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->error.empty());
    // A failed film must not recreate its folder.
    EXPECT_FALSE(gone.exists());
}

// The last film's result is kept for whoever reports it, even when a new film starts first.
TEST(VideoRec, AResultWaitsUntilItIsTaken)
{
    ScratchFolder scratch;
    VideoRec rec;
    for (const char* name : { "1.mp4", "2.mp4" })
    {
        ASSERT_TRUE(rec.start(scratch.folder.getChildFile(name).getFullPathName().toRawUTF8(), 64,
                              64, kRate, 30, true));
        // Right after start the recorder is not finishing.
        EXPECT_FALSE(rec.finishing());
        // The second start follows the first stop at once, before that film has finished.
        rec.stop();
    }
    waitFinished(rec);
    // Both results are kept, the first film's ahead of the second's, and finishing turns false
    // once both are taken.
    EXPECT_TRUE(rec.finishing());
    const auto a = rec.takeFinished();
    const auto b = rec.takeFinished();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(juce::File(a->path).getFileName(), "1.mp4");
    EXPECT_EQ(juce::File(b->path).getFileName(), "2.mp4");
    EXPECT_FALSE(rec.finishing());
}
