/*
 * Tests that split a film into parts and join them again. The helpers render a repeatable 64 by 64
 * film at 10 fps with 44.1 kHz stereo audio, either whole or as labelled parts. The tests check
 * part ranges and label parsing. They check that joinParts rebuilds a film whose decoded frames
 * and samples match one recorded in a single run. They also check that joinParts refuses bad part
 * sets and leaves the output file as it was. The join tests first call recordParts, which writes
 * the three part files into the scratch folder.
 */
#include "FilmJoin.h"
#include "FilmPlanes.h"
#include "FilmProbe.h"
#include "VideoRec.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using lirnfilm::FilmKind;
using lirnfilm::PartLabel;
using namespace lirn::test;

namespace
{
// With these values each frame carries exactly kRate / kFps = 4410 stereo samples, and the whole
// film is 50 frames, five seconds.
constexpr int kSide = 64, kFps = 10, kTotal = 50, kRate = 44100;
constexpr const char* kJob = "0123456789abcdef0123456789abcdef";

// Frame n of the test film: a bar that moves and a shade that changes, so no two are alike.
lirn::FilmPlanes frameAt(int n)
{
    lirn::FilmPlanes planes;
    planes.resize(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            planes.luma[static_cast<size_t>(y * kSide + x)] = static_cast<uint8_t>(
                std::abs(x - (n * 5) % kSide) < 3 ? 235 : 16 + (n * 3 + y) % 200);
    // Chroma also changes with n and repeats only every 40 frames, so frames differ in colour as
    // well as in luma.
    std::fill(planes.chroma.begin(), planes.chroma.end(), static_cast<uint8_t>(128 + n % 40));
    return planes;
}

int64_t sampleAt(int64_t frame)
{
    // First sample of frame n, rounded: frame 3 starts at 3 × 44100 / 10 = 13230, and frame n ends
    // exactly where frame n + 1 begins.
    return std::llround(static_cast<double>(frame) * kRate / kFps);
}

// Frames [first, end) of the film with each frame's audio, as the offline film records them:
// a part's times from its own start. A whole film when kind is not a part.
juce::File record(const juce::File& path, FilmKind kind, int first, int end,
                  const std::string& comment = {})
{
    lirnfilm::EncoderSettings settings;
    settings.width = settings.height = kSide;
    settings.fps = kFps;
    settings.sampleRate = kRate;
    settings.kind = kind;
    settings.runFrames = lirnfilm::runFrames(kFps);
    settings.comment = comment;
    lirnfilm::VideoRec rec;
    // Waiting mode blocks pushes instead of dropping them, so every frame reaches the file; a
    // failed start gives an empty File, which callers compare against.
    if (! rec.start(path.getFullPathName().toRawUTF8(), settings, lirnfilm::QueueMode::waiting,
                    true))
        return {};
    std::vector<float> audio;
    for (int n = first; n < end; ++n)
    {
        audio.clear();
        // The samples [sampleAt(n), sampleAt(n + 1)) of one signal computed from the absolute
        // sample index, so a part's audio matches the same stretch of the whole film.
        for (int64_t s = sampleAt(n); s < sampleAt(n + 1); ++s)
        {
            const auto v = static_cast<float>(0.5 * std::sin(s * 0.031) * std::cos(s * 0.0007));
            // The right channel is the left at minus half, so a swapped or doubled channel would
            // change the decoded audio.
            audio.insert(audio.end(), { v, -0.5f * v });
        }
        // Each frame's audio is pushed before the frame itself.
        rec.pushAudio(audio.data(), static_cast<int>(audio.size() / 2));
        const auto planes = frameAt(n);
        // Timestamps count from the part's own first frame, not from frame 0 of the film.
        rec.pushFrame(planes.luma.data(), planes.chroma.data(), kSide, kSide,
                      (n - first) / double(kFps));
    }
    rec.stop();
    // The recorder finishes on another thread; waitFor polls finished and gives false if it never
    // turns true.
    if (! lirn::test::waitFor([&rec] { return rec.finished.load(); }))
        return {};
    const auto result = rec.takeFinished();
    // Any failure, including a result that carries an error, becomes an empty File.
    return result && result->error.empty() ? juce::File(result->path) : juce::File();
}

// Builds the comment marking a file as part index of count over frames [first, end) of the
// kTotal-frame film; parts share a job unless a test passes another.
std::string labelOf(int index, int count, int first, int end, const std::string& job = kJob)
{
    PartLabel label;
    label.job = job;
    label.index = index;
    label.count = count;
    label.fps = kFps;
    label.first = first;
    label.end = end;
    label.total = kTotal;
    return lirnfilm::partComment(label);
}

// The test film's three parts, on its run cuts.
std::vector<std::string> recordParts(const juce::File& folder)
{
    std::vector<std::string> paths;
    // Cuts 0, 20, 40, 50 give parts of 20, 20 and 10 frames; the last ends at the film's end
    // rather than on a cut.
    const int cuts[] = { 0, 20, 40, kTotal };
    for (int k = 0; k < 3; ++k)
    {
        const auto part = folder.getChildFile("part-" + juce::String(k + 1) + ".mov");
        EXPECT_EQ(record(part, FilmKind::part, cuts[k], cuts[k + 1],
                         labelOf(k + 1, 3, cuts[k], cuts[k + 1])),
                  part);
        paths.push_back(part.getFullPathName().toStdString());
    }
    return paths;
}
} // namespace

TEST(FilmParts, RangesCoverTheFilmOnRunCuts)
{
    struct Case
    {
        int64_t total;
        int fps, index, count;
        bool exists;
        int64_t first, end;
    } cases[] = {
        { 450, 30, 1, 1, true, 0, 450 },   { 450, 30, 1, 2, true, 0, 240 },
        { 450, 30, 2, 2, true, 240, 450 }, { 450, 30, 3, 3, true, 300, 450 },
        { 61, 30, 2, 2, true, 60, 61 },    { 450, 30, 1, 9, false, 0, 0 },
        { 450, 30, 0, 2, false, 0, 0 },    { 450, 30, 3, 2, false, 0, 0 },
    };
    // One part of 450 frames at 30 fps is the whole film, two parts split at 240, part 3 of 3
    // starts at 300, and a 61-frame film's second part holds only frame 60; the last three cases
    // expect no range.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.index) + "/" + std::to_string(c.count) + " of " +
                     std::to_string(c.total));
        const auto range = lirnfilm::partRange(c.total, c.fps, c.index, c.count);
        ASSERT_EQ(range.has_value(), c.exists);
        if (range)
        {
            EXPECT_EQ(range->first, c.first);
            EXPECT_EQ(range->end, c.end);
            // Whatever the count, each part must start on a run cut.
            EXPECT_EQ(range->first % lirnfilm::runFrames(c.fps), 0);
        }
    }
}

TEST(FilmParts, LabelsReadBackAndOtherCommentsAreNoLabels)
{
    const auto text = labelOf(2, 3, 20, 40);
    const auto label = lirnfilm::parsePartComment(text);
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(label->job, kJob);
    EXPECT_EQ(label->index, 2);
    EXPECT_EQ(label->count, 3);
    EXPECT_EQ(label->first, 20);
    EXPECT_EQ(label->end, 40);
    EXPECT_EQ(label->total, kTotal);
    // Each is expected to be refused: no label, index above count, an empty range, an end past the
    // total, an uppercase job, and trailing text after a valid label.
    for (const auto* other :
         { "", "made with love", "LIRN part 4/3 of job abc: frames 0 to 10 of 10 at 10 fps",
           "LIRN part 1/1 of job abc: frames 5 to 5 of 10 at 10 fps",
           "LIRN part 1/1 of job abc: frames 0 to 11 of 10 at 10 fps",
           "LIRN part 1/1 of job XYZ: frames 0 to 10 of 10 at 10 fps",
           "LIRN part 1/1 of job abc: frames 0 to 10 of 10 at 10 fps and more" })
        EXPECT_FALSE(lirnfilm::parsePartComment(other).has_value()) << other;
}

// Joined in any order, the parts are the film one run makes: every decoded frame and every
// decoded sample, AAC and PCM alike.
TEST(FilmJoin, PartsJoinedAreOneRunFrameForFrameAndSampleForSample)
{
    ScratchFolder scratch;
    auto parts = recordParts(scratch.folder);
    // With part 3 listed first and part 1 last, joinParts must order the parts by their labels,
    // not by the list.
    std::swap(parts[0], parts[2]);
    for (const auto kind : { FilmKind::mp4, FilmKind::mov })
    {
        const auto ext = kind == FilmKind::mp4 ? ".mp4" : ".mov";
        SCOPED_TRACE(ext);
        const auto whole =
            record(scratch.folder.getChildFile(juce::String("whole") + ext), kind, 0, kTotal);
        ASSERT_TRUE(whole.existsAsFile());
        const auto out = scratch.folder.getChildFile(juce::String("joined") + ext);
        const auto joined = lirnfilm::joinParts(parts, out.getFullPathName().toStdString(), kind);
        ASSERT_EQ(joined.error, "");

        const auto frames = filmFrameHashes(whole);
        ASSERT_EQ(frames.size(), kTotal);
        // Hashes are taken from decoded pictures, so equality means the same images in the same
        // order however each file was muxed.
        EXPECT_EQ(filmFrameHashes(out), frames);
        const auto sound = decodeFilmAudio(whole);
        // 2 × sampleAt(50) = 441000 floats is the stereo audio of 50 frames; decoders may return a
        // little more.
        ASSERT_GE(sound.size(), static_cast<size_t>(2 * sampleAt(kTotal)));
        // Every decoded float is compared exactly, for AAC as well as PCM.
        EXPECT_TRUE(decodeFilmAudio(out) == sound);
        const auto probed = probeFilm(out);
        ASSERT_EQ(probed.size(), 2U);
        EXPECT_EQ(probed[0].frames, kTotal);
        // Stream 1 is the audio, since probeFilm sorts video first.
        EXPECT_EQ(probed[1].codec, kind == FilmKind::mp4 ? "aac" : "pcm_s16le");
    }
}

// What does not make one film is refused with the reason, and the film there stays.
TEST(FilmJoin, RefusesWhatDoesNotMakeOneFilm)
{
    ScratchFolder scratch;
    const auto& folder = scratch.folder;
    const auto parts = recordParts(folder);
    const auto path = [&](const char* name) { return folder.getChildFile(name); };
    // Its range fits the gap of part 2, but its job differs.
    const auto other = record(path("other.mov"), FilmKind::part, 20, 40,
                              labelOf(2, 3, 20, 40, "fedcba9876543210fedcba9876543210"));
    // Claims to be part 2 yet covers frames 0 to 40, which part 1 covers too.
    const auto overlap = record(path("overlap.mov"), FilmKind::part, 0, 40, labelOf(2, 3, 0, 40));
    const auto plain = record(path("plain.mov"), FilmKind::mov, 0, 20);
    ASSERT_TRUE(path("part-3.mov").copyFileTo(path("cut.mov")));
    const auto cut = path("cut.mov");
    {
        juce::FileOutputStream shorten(cut);
        ASSERT_TRUE(shorten.openedOk());
        // Cutting the copy of part 3 at half its size leaves a damaged file under another name.
        shorten.setPosition(cut.getSize() / 2);
        shorten.truncate();
    }
    const auto out = path("film.mp4");
    // A placeholder at the target lets the final check see that no refused join replaced it.
    ASSERT_TRUE(out.replaceWithText("the previous film"));

    struct Case
    {
        std::vector<std::string> parts;
        // An empty out means the shared film.mp4 target; reason is a substring the error must
        // contain.
        std::string out, reason;
    } cases[] = {
        { { parts[0], parts[2] }, "", "frames 20 to 40 are in none of the parts" },
        { { parts[0], parts[1] }, "", "frames 40 to 50 are in none of the parts" },
        { { parts[0], parts[1], parts[1], parts[2] }, "", "are the same part 2" },
        { { parts[0], other.getFullPathName().toStdString(), parts[2] },
          "",
          "belongs to another film" },
        { { parts[0], overlap.getFullPathName().toStdString(), parts[2] }, "", "overlaps" },
        { { plain.getFullPathName().toStdString() }, "", "plain.mov is not a part" },
        { { parts[0], parts[1], cut.getFullPathName().toStdString() }, "", "cut.mov" },
        { { path("missing.mov").getFullPathName().toStdString() },
          "",
          "missing.mov cannot be read" },
        { parts, parts[1], "part-2.mov is one of the parts to join" },
    };
    for (const auto& c : cases)
    {
        const auto target = c.out.empty() ? out.getFullPathName().toStdString() : c.out;
        const auto joined = lirnfilm::joinParts(c.parts, target, FilmKind::mp4);
        EXPECT_NE(joined.error.find(c.reason), std::string::npos)
            << "got \"" << joined.error << "\", wanted \"" << c.reason << "\"";
    }
    // After every refusal the target keeps its text, and the part given as output still exists.
    EXPECT_EQ(out.loadFileAsString(), "the previous film");
    EXPECT_TRUE(juce::File(parts[1]).existsAsFile());
    // No hidden film is left behind.
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false, ".film.mp4.*").size(), 0);
}
