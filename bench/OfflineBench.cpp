// lirn-render on a minute of music-like audio: a 1080 x 1920 film at 30 frames/s of "3 x 3"
// with nine contents, its speed as times real time, frames written against frames rendered and
// its peak memory, made as it chooses (parts side by side) and in one process; its parts one
// after another, as machines of a farm would make them, and the cost of a lead-in frame against
// a drawn one; and, in the same run, FFmpeg's showcqt filter filming the same audio at the
// same size with x264 at the veryfast preset; then its contact sheets of the same audio, every
// factory preset at one moment and one look at twelve moments. Prints; judges nothing.
#include "BenchMusic.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// The process's environment, handed to posix_spawnp so each child program sees the same variables
// as this bench.
extern char** environ;

namespace
{
// Frame rate shared by every film run, the ffmpeg filter, the expected frame count and the lead-in
// arithmetic below.
constexpr int kFps = 30;
constexpr int kWidth = 1080, kHeight = 1920;
// Passed unchanged to --tiles for every film and for the second contact sheet: nine entries, one
// per tile of the 3 x 3.
constexpr const char* kTiles = "100,102,104,36,37,38,39,41,106";
// Samples generated and written per call in writeMusic; the last chunk may be shorter.
constexpr int kChunk = 48000;

// A status of -1 means the program could not be spawned or did not exit normally; then peakKiB
// stays 0.
struct Timed
{
    int status = -1;
    double seconds = 0.0;
    long peakKiB = 0;
};

// Runs a program to its end: its exit status, wall time and peak resident memory.
Timed run(const juce::StringArray& args, bool quiet)
{
    // These strings own the characters argv points into, so they must live until posix_spawnp has
    // returned.
    std::vector<std::string> strings;
    for (const auto& a : args)
        strings.push_back(a.toStdString());
    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back(s.data());
    // posix_spawnp needs argv to end with a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Timed t;
    // The clock starts before the spawn, so the time includes the child's start-up; if the spawn
    // fails, seconds is only the failed attempt.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        rusage usage {};
        // wait4 blocks until the child ends and reports its resource use; on Linux ru_maxrss is in
        // kilobytes, hence peakKiB.
        wait4(pid, &status, 0, &usage);
        // A child killed by a signal reports -1, the same as a failed spawn.
        t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        t.peakKiB = usage.ru_maxrss;
    }
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return t;
}

bool writeMusic(const juce::File& file, double seconds)
{
    // Deleted first because JUCE's output stream opens an existing file at its end, which would
    // append to an older file.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
        file.createOutputStream().release(), lirn::bench::kMusicRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    // The whole length in samples, for example 60 s times kMusicRate; chunks start at 0, kChunk, 2
    // * kChunk and so on.
    const auto total = static_cast<int64_t>(seconds * lirn::bench::kMusicRate);
    std::vector<float> L(kChunk), R(kChunk);
    for (int64_t at = 0; at < total; at += kChunk)
    {
        // The tail is shorter: with 100000 samples in all the chunks are 48000, 48000 and 4000,
        // and the buffers shrink to match.
        const int n = static_cast<int>(std::min<int64_t>(kChunk, total - at));
        L.resize(static_cast<size_t>(n));
        R.resize(static_cast<size_t>(n));
        // music is given `at`, this chunk's start within the whole file.
        lirn::bench::music(L, R, at);
        const float* channels[] = { L.data(), R.data() };
        if (! writer->writeFromFloatArrays(channels, 2, n))
            return false;
    }
    return true;
}

// Returns the number of video packets ffprobe reads, printed as the frames written; -1 if ffprobe
// cannot start.
int videoFrames(const juce::File& film)
{
    juce::ChildProcess probe;
    if (! probe.start({ "ffprobe", "-v", "error", "-select_streams", "v", "-count_packets",
                        "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0",
                        film.getFullPathName() }))
        return -1;
    return probe.readAllProcessOutput().trim().getIntValue();
}
} // namespace

int main(int argc, char** argv)
{
    // Length of the test audio in seconds, from the first argument or 60; atof gives 0 for text
    // that is not a number.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    // getNonexistentSibling picks a fresh name, so a directory left by another run is not reused.
    const auto dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getChildFile("lirn-offline-bench")
                         .getNonexistentSibling();
    dir.createDirectory();
    const auto music = dir.getChildFile("music.wav");
    const auto ours = dir.getChildFile("lirn.mp4");
    const auto theirs = dir.getChildFile("showcqt.mp4");
    if (! writeMusic(music, seconds))
        return 1;

    // Arguments shared by every film; each run appends its own output and scheduling options.
    const juce::StringArray job { LIRN_RENDER_PATH,
                                  "--input",
                                  music.getFullPathName(),
                                  "--dur",
                                  juce::String(seconds),
                                  "--fps",
                                  juce::String(kFps),
                                  "--film",
                                  "1",
                                  "--tiles",
                                  kTiles };
    // Runs lirn-render with the shared arguments plus `more`, with its errors hidden.
    const auto film = [&](const juce::StringArray& more)
    {
        auto args = job;
        args.addArray(more);
        return run(args, true);
    };
    // The first run leaves the scheduling to lirn-render; the second forces one job, the baseline
    // for the farm comparison.
    const auto lirn = film({ "--out", ours.getFullPathName() });
    const auto single = film({ "--jobs", "1", "--out", ours.getFullPathName() });
    const auto size = juce::String(kWidth) + "x" + juce::String(kHeight);
    // ffmpeg's errors stay visible. The bit rate is 9 bits per pixel each second: 9 x 1080 x 1920
    // = 18662400.
    const auto cqt =
        run({ "ffmpeg",
              "-y",
              "-v",
              "error",
              "-i",
              music.getFullPathName(),
              "-filter_complex",
              "[0:a]showcqt=s=" + size + ":r=" + juce::String(kFps) + ",format=yuv420p[v]",
              "-map",
              "[v]",
              "-map",
              "0:a",
              "-c:v",
              "libx264",
              "-preset",
              "veryfast",
              "-b:v",
              juce::String(9LL * kWidth * kHeight),
              "-c:a",
              "aac",
              theirs.getFullPathName() },
            false);

    // Frames expected: 60 s at 30 frames/s gives 1800.
    const int rendered = static_cast<int>(std::llround(seconds * kFps));
    std::printf("%.0f s of music-like audio, %d x %d at %d frames/s, 3 x 3 of nine contents\n",
                seconds, kWidth, kHeight, kFps);
    std::printf("  lirn-render: exit %d, %.1f s, %.2f x real time, frames rendered %d, written "
                "%d, peak memory %.0f MiB\n",
                lirn.status, lirn.seconds, seconds / lirn.seconds, rendered, videoFrames(ours),
                lirn.peakKiB / 1024.0);
    std::printf("  ffmpeg showcqt + x264 veryfast: exit %d, %.1f s, %.2f x real time, frames %d, "
                "peak memory %.0f MiB\n",
                cqt.status, cqt.seconds, seconds / cqt.seconds, videoFrames(theirs),
                cqt.peakKiB / 1024.0);
    // Above 1 means lirn-render took longer than the ffmpeg pipeline.
    std::printf("  lirn-render takes %.2f times showcqt's time\n", lirn.seconds / cqt.seconds);
    std::printf("  lirn-render --jobs 1: exit %d, %.1f s, %.2f x real time, peak memory %.0f MiB\n",
                single.status, single.seconds, seconds / single.seconds, single.peakKiB / 1024.0);

    // A farm of machines: each part alone, one after another.
    const int runs = static_cast<int>(std::ceil(seconds / 2.0));
    // Parts are about two seconds long, so 60 s gives 30; a farm size is skipped when there are
    // fewer parts than machines.
    for (const int machines : { 2, 4 })
    {
        if (runs < machines)
            continue;
        double longest = 0.0;
        for (int k = 1; k <= machines; ++k)
        {
            // Every part overwrites the same part.mov; only its time is kept.
            const auto part = film({ "--part", juce::String(k) + "/" + juce::String(machines),
                                     "--out", dir.getChildFile("part.mov").getFullPathName() });
            longest = std::max(longest, part.seconds);
        }
        // 1.00 means a perfect split: with 120 s for one process and 4 machines, a longest part of
        // 33 s prints 33 / 30 = 1.10.
        std::printf("  %d parts one after another: longest %.1f s, %.2f of the one-process "
                    "time over %d\n",
                    machines, longest, longest / (single.seconds / machines), machines);
    }
    // The last two-second run alone against the first: the difference is the lead-in.
    if (runs >= 2)
    {
        // Splits the film into `runs` parts of about two seconds each.
        const auto part = [&](int k)
        {
            return film({ "--part", juce::String(k) + "/" + juce::String(runs), "--out",
                          dir.getChildFile("part.mov").getFullPathName() });
        };
        const auto first = part(1), last = part(runs);
        // The one-process time per frame: 120 s over 1800 frames gives 66.7 ms.
        const double drawn = single.seconds / rendered;
        // The last part must lead in over every frame before its two seconds, rendered - 60 of
        // them (1740 for 60 s); the first needs none, so the time difference divided by that count
        // is the cost of one lead-in frame.
        const double leadIn = (last.seconds - first.seconds) / (rendered - 2 * kFps);
        std::printf("  a lead-in frame %.2f ms, a drawn frame %.2f ms: %.1f %%\n", 1000 * leadIn,
                    1000 * drawn, 100 * leadIn / drawn);
    }

    // Both contact sheets write the same file; only their times are printed.
    const auto sheet = dir.getChildFile("sheet.png").getFullPathName();
    // The first sheet shows every factory preset at one moment; the second shows the nine tiles'
    // look at twelve moments.
    const juce::StringArray sheets[] = { { "--preset", "all" }, { "--tiles", kTiles } };
    for (const auto& look : sheets)
    {
        auto args = juce::StringArray { LIRN_RENDER_PATH, "--input", music.getFullPathName(),
                                        "--sheet", sheet };
        args.addArray(look);
        const auto timed = run(args, true);
        std::printf("  lirn-render --sheet %s: exit %d, %.1f s, peak memory %.0f MiB\n",
                    look.joinIntoString(" ").toRawUTF8(), timed.status, timed.seconds,
                    timed.peakKiB / 1024.0);
    }
    // Removes the music, the films, the parts and the sheet together.
    dir.deleteRecursively();
    // The exit status reflects only the default lirn-render film.
    return lirn.status == 0 ? 0 : 1;
}
