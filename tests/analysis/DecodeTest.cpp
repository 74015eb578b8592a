// Decoding every format a user drops: length, level, pitch and exact seeking; damaged files, and
// files that are no audio of their own.
#include "AudioFileOpen.h"
#include "FfmpegAudioFormat.h"
#include "FileAnalysis.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace lirn;

namespace
{
// The RMS of a sine is its peak over √2, so a -20 dBFS tone measures -20 - 3.0103 dB.
constexpr double kToneRms = -23.0103; // a -20 dBFS sine

// The encoded files, made once for the whole run and removed with it.
const juce::File& folder()
{
    // A function-local static is built on the first call and destroyed at program exit, so every
    // test shares one folder and its destructor deletes all encoded and written files together.
    static const struct Scratch
    {
        // createTempFile only names a new path in the temporary folder; the constructor then makes
        // it a directory.
        juce::File dir = juce::File::createTempFile("lirn-decode");
        Scratch() { dir.createDirectory(); }
        ~Scratch() { dir.deleteRecursively(); }
    } scratch;
    return scratch.dir;
}

// Tool errors go to /dev/null to keep test output quiet; only a zero exit status from the shell
// counts as success.
bool run(const juce::String& command)
{
    return std::system((command + " 2>/dev/null").toRawUTF8()) == 0;
}

juce::String quoted(const juce::File& f)
{
    // Single quotes keep a path with spaces together as one shell argument.
    return "'" + f.getFullPathName() + "'";
}

// A 10 s, -20 dBFS, 1 kHz stereo tone at 48 kHz, then `args` applied by ffmpeg.
juce::File encoded(const juce::String& name, const juce::String& args)
{
    // The sox tone is made on first use and reused by every later call.
    const auto tone = folder().getChildFile("tone.wav");
    if (! tone.existsAsFile())
    {
        EXPECT_TRUE(
            run("sox -n -r 48000 -c 2 -b 24 " + quoted(tone) + " synth 10 sine 1000 gain -20"));
    }
    // Outputs are cached by name, so a second call with the same name but other args returns the
    // first file unchanged; equal names must carry equal args.
    const auto out = folder().getChildFile(name);
    if (! out.existsAsFile())
    {
        // TONE in args becomes the quoted source path and the output path goes last, so for
        // piped.wav the trailing "| cat >" redirects into `out`.
        EXPECT_TRUE(run("ffmpeg -nostdin -v error -y " + args.replace("TONE", quoted(tone)) + " " +
                        quoted(out)));
    }
    return out;
}

struct Decoded
{
    double rate = 0.0;
    std::vector<float> left;
};

Decoded readAll(juce::AudioFormatReader& r)
{
    // Only one channel pointer is passed, so only channel 0 is read, covering the whole length.
    Decoded d { r.sampleRate, std::vector<float>(static_cast<size_t>(r.lengthInSamples)) };
    float* chans[] = { d.left.data() };
    r.read(chans, 1, 0, static_cast<int>(r.lengthInSamples));
    return d;
}

// Mean square over [from, to) in dB, with 10·log10 because it is power: a 0.1-peak sine has mean
// square 0.005, giving -23.01.
double rmsDb(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(x[i]) * x[i];
    return 10.0 * std::log10(sum / double(to - from));
}

// Counts rising zero crossings, one per cycle. For example, 8 s of a 1 kHz tone at 48 kHz gives
// 8000 crossings, and 8000 × 48000 / 384000 = 1000 Hz.
double pitchHz(const std::vector<float>& x, size_t from, size_t to, double rate)
{
    int rising = 0;
    for (size_t i = from + 1; i < to; ++i)
        rising += x[i - 1] < 0.0f && x[i] >= 0.0f;
    return rising * rate / double(to - from);
}

struct Format
{
    const char* name;
    const char* args;
    double rate;
    // Used as a length tolerance of slack + 0.5 samples, so 0 demands the exact 10 s count.
    int slack;  // samples the codec may add or trim at the ends
    // Picks a sample tolerance of 0.0 against 1e-5; s16 is not exact because the 24-bit source is
    // rounded to 16 bits.
    bool exact; // lossless: the decoded samples equal the source
};

// Each entry becomes one parameterised instance, and its name is also the cached file name; rate
// is the decoded rate, which is why 22k.mp3 expects 22050.
const Format kFormats[] = {
    { "s16.wav", "-i TONE -c:a pcm_s16le", 48000, 0, false },
    { "s24.wav", "-i TONE -c:a pcm_s24le", 48000, 0, true },
    { "f32.wav", "-i TONE -c:a pcm_f32le", 48000, 0, true },
    { "f64.wav", "-i TONE -c:a pcm_f64le", 48000, 0, true },
    // Written to a pipe, the size fields stay at their maximum.
    { "piped.wav", "-i TONE -c:a pcm_s24le -f wav - | cat >", 48000, 0, true },
    { "rf64.wav", "-i TONE -c:a pcm_s24le -rf64 always", 48000, 0, true },
    { "t.w64", "-i TONE -c:a pcm_s24le", 48000, 0, true },
    { "t.aiff", "-i TONE -c:a pcm_s24be", 48000, 0, true },
    { "t.caf", "-i TONE -c:a pcm_s24be", 48000, 0, true },
    { "t.flac", "-i TONE", 48000, 0, true },
    { "t.ogg", "-i TONE -c:a libvorbis -q:a 8", 48000, 2048, false },
    { "opus.ogg", "-i TONE -c:a libopus -b:a 192k", 48000, 960, false },
    { "t.mp3", "-i TONE -c:a libmp3lame -b:a 320k", 48000, 1152, false },
    { "22k.mp3", "-i TONE -c:a libmp3lame -ar 22050 -q:a 0", 22050, 1152, false },
    { "t.m4a", "-i TONE -c:a aac -b:a 256k", 48000, 1024, false },
    { "t.aac", "-i TONE -c:a aac -b:a 256k -f adts", 48000, 2048, false },
    { "video.mp4",
      "-f lavfi -i testsrc=size=160x120:rate=25 -i TONE -map 0:v -map 1:a -shortest -c:v libx264 "
      "-c:a aac -b:a 256k",
      48000, 1024, false },
    { "t.wma", "-i TONE -c:a wmav2 -b:a 192k", 48000, 2048, false },
    { "t.au", "-i TONE -c:a pcm_s24be", 48000, 0, true },
    { "t.wv", "-i TONE", 48000, 0, true },
    { "t.mka", "-i TONE -c:a flac", 48000, 0, true },
    { "t.ac3", "-i TONE -c:a ac3 -b:a 448k", 48000, 1536, false },
};

// An empty fixture: only GetParam is needed, to reach each Format.
class Decode : public ::testing::TestWithParam<Format>
{
};
} // namespace

TEST_P(Decode, LengthLevelPitchAndSeeking)
{
    const auto& f = GetParam();
    const auto file = encoded(f.name, f.args);
    juce::String error;
    auto reader = openAudioFile(file, error);
    ASSERT_NE(reader, nullptr) << error;
    // The reader must report the encoded rate exactly, not the 48 kHz source rate.
    EXPECT_EQ(reader->sampleRate, f.rate);
    EXPECT_EQ(reader->numChannels, 2u);
    EXPECT_NEAR(double(reader->lengthInSamples), 10.0 * f.rate, f.slack + 0.5);

    const auto all = readAll(*reader);
    const auto rate = size_t(f.rate);
    // Level and pitch are measured from second 1 to second 9, clear of the ends where lossy codecs
    // pad or trim.
    EXPECT_NEAR(rmsDb(all.left, rate, 9 * rate), kToneRms, 0.1);
    EXPECT_NEAR(pitchHz(all.left, rate, 9 * rate, f.rate), 1000.0, 0.5);

    // Jumps forward, back and to the start read what a pass from the start read.
    for (double at : { 6.3, 1.7, 8.9, 0.0, 4.0 })
    {
        // Each seek reads 4096 samples and compares them with the full pass. The furthest start,
        // 8.9 s, ends at 431296 of 480000 samples, or 200341 of 220500 at 22050 Hz.
        const auto start = static_cast<juce::int64>(at * f.rate);
        std::vector<float> block(4096);
        float* chans[] = { block.data() };
        reader->read(chans, 1, start, static_cast<int>(block.size()));
        for (size_t i = 0; i < block.size(); ++i)
            ASSERT_NEAR(block[i], all.left[size_t(start) + i], f.exact ? 0.0 : 1e-5)
                << "at " << at << " s, sample " << i;
    }
}

// The player's reader reads the same samples before its count is done, counts the same length on
// its own thread, and seeks as exactly once it has.
TEST_P(Decode, CountingReaderReadsAndCountsTheSame)
{
    const auto& f = GetParam();
    const auto file = encoded(f.name, f.args);
    juce::String error;
    auto reader = openAudioFile(file, error);
    ASSERT_NE(reader, nullptr) << error;
    const auto all = readAll(*reader);
    auto playing = openAudioFileToPlay(file, error);
    ASSERT_NE(playing, nullptr) << error;

    // Reads 4096 samples from the playing reader at `at` seconds and compares them with the plain
    // reader's full pass.
    const auto compare = [&](double at)
    {
        const auto start = static_cast<juce::int64>(at * f.rate);
        std::vector<float> block(4096);
        float* chans[] = { block.data() };
        playing->read(chans, 1, start, static_cast<int>(block.size()));
        for (size_t i = 0; i < block.size(); ++i)
            ASSERT_NEAR(block[i], all.left[size_t(start) + i], f.exact ? 0.0 : 1e-5)
                << "at " << at << " s, sample " << i;
    };
    // This read comes before the wait, so it exercises the playing reader while its count may
    // still be running.
    compare(0.0);
    // countOf stays null until the background count finishes; waitFor polls until it appears or
    // gives up.
    ASSERT_TRUE(lirn::test::waitFor([&] { return countOf(*playing) != nullptr; }))
        << "never counted";
    // The counted length must equal what the plain reader reports, both through knownLength and
    // through the count itself.
    EXPECT_EQ(knownLength(*playing), reader->lengthInSamples);
    EXPECT_EQ(countOf(*playing)->length, reader->lengthInSamples);
    for (double at : { 6.3, 1.7, 8.9, 0.0, 4.0 })
        compare(at);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Decode, ::testing::ValuesIn(kFormats),
    [](const auto& info)
    { return juce::String(info.param.name).replaceCharacter('.', '_').toStdString(); });

namespace
{
juce::MemoryBlock bytesOf(const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData(b);
    return b;
}

juce::File written(const juce::String& name, const void* data, size_t size)
{
    const auto f = folder().getChildFile(name);
    f.replaceWithData(data, size);
    return f;
}

void setLittleEndian32(juce::MemoryBlock& b, size_t at, uint32_t v)
{
    // Least significant byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}
} // namespace

// What a damaged file holds is measured; what it claims, or what its garbage decodes to, is not.
TEST(DecodeDamaged, MeasuresWhatTheFileHolds)
{
    const auto wav = bytesOf(encoded("s16.wav", "-i TONE -c:a pcm_s16le"));
    const auto* bytes = static_cast<const char*>(wav.getData());
    // Finds the "data" chunk id; its 32-bit size field follows 4 bytes later.
    const auto dataAt =
        size_t(std::search(bytes, bytes + wav.getSize(), "data", "data" + 4) - bytes);
    auto claims = wav;
    // 1920000 bytes is 10 s of 16-bit stereo at 48 kHz (48000 × 2 × 2 × 10), so the header claims
    // 1000 s while holding 10.
    setLittleEndian32(claims, dataAt + 4, 100u * 1920000u);
    auto flac = bytesOf(encoded("t.flac", "-i TONE"));
    for (size_t i = 22; i < 26; ++i) // STREAMINFO's sample count
        flac[i] = static_cast<char>(0xff);
    const auto aac = bytesOf(encoded("t.aac", "-i TONE -c:a aac -b:a 256k -f adts"));
    auto mp3 = bytesOf(encoded("t.mp3", "-i TONE -c:a libmp3lame -b:a 320k"));
    // A fixed seed damages the same bytes on every run.
    std::mt19937 random(3);
    for (int i = 0; i < 12; ++i)
        mp3[5000 + random() % (mp3.getSize() - 5000)] = static_cast<char>(random());
    std::vector<char> junk(300000);
    // The junk file begins with an ID3 tag header and is random bytes from offset 20 on, so only
    // the tag looks like a known format.
    const char id3[] = "ID3\x03\x00\x00\x00\x00\x00\x0a";
    std::copy(id3, id3 + 10, junk.begin());
    for (size_t i = 20; i < junk.size(); ++i)
        junk[i] = static_cast<char>(random());
    // 1200 bytes of plain text behind a .wav name.
    const auto text = juce::String("hello world\n").repeatedString("hello world\n", 100);

    struct Case
    {
        juce::File file;
        const char* says; // the error, or a note; empty: neither
        // Besides meaning refusal, 0 means the file must fail analyseFile.
        double seconds;   // 0: refused
    };
    const Case cases[] = {
        { written("half.wav", wav.getData(), wav.getSize() / 2),
          "holds 5.00 s of audio of the 10.00 s", 5.0 },
        { written("claims.wav", claims.getData(), claims.getSize()), "of the 1000.00 s", 10.0 },
        { written("badlen.flac", flac.getData(), flac.getSize()), "holds 10.00 s", 10.0 },
        { written("half.aac", aac.getData(), aac.getSize() / 2), "", 5.0 },
        { written("damaged.mp3", mp3.getData(), mp3.getSize()), "", 10.0 },
        { written("id3junk.mp3", junk.data(), junk.size()), "not an audio file", 0.0 },
        { written("text.wav", text.toRawUTF8(), size_t(text.getNumBytesAsUTF8())),
          "not an audio file", 0.0 },
        { encoded("video-only.mp4", "-f lavfi -i testsrc=size=160x120:rate=25 -t 2 -c:v libx264"),
          "the file holds no audio", 0.0 },
    };
    // Every case runs through the full analysis: acceptance must match `seconds`, and `says` must
    // appear in either the error or the joined notes.
    for (const auto& c : cases)
    {
        const auto r = analyseFile(c.file);
        const auto name = c.file.getFileName();
        EXPECT_EQ(r.ok, c.seconds > 0.0) << name << ": " << r.error;
        EXPECT_TRUE((r.error + r.notes.joinIntoString("|")).contains(c.says))
            << name << ": " << r.error << r.notes.joinIntoString("|");
        if (! r.ok)
            continue;
        // A decodable part of the tone must read as about -20 LUFS integrated, with a true peak
        // well below -12 dBTP, so garbage frames do not raise the level.
        EXPECT_NEAR(r.durationSeconds, c.seconds, 0.1) << name;
        EXPECT_NEAR(r.integratedLufs, -20.0, 0.6) << name;
        EXPECT_LT(r.truePeakMaxDbtp, -12.0) << name;
    }

    // The player's reader does not count before it reads: until its count, its length is the
    // claim, and then what the file holds.
    juce::String error;
    // cases[1] is claims.wav, whose header claims 1000 s.
    auto playing = openAudioFileToPlay(cases[1].file, error);
    ASSERT_NE(playing, nullptr) << error;
    // 1000 s at 48 kHz: the header's claim, taken before any counting.
    EXPECT_EQ(playing->lengthInSamples, 1000 * 48000);
    ASSERT_TRUE(lirn::test::waitFor([&] { return knownLength(*playing) >= 0; }));
    // After counting, the length is the 10 s the file actually holds.
    EXPECT_EQ(knownLength(*playing), 10 * 48000);
}

namespace
{
// A local TCP port that counts who connects, answering each by hanging up at once.
struct Listener
{
    juce::StreamingSocket socket;
    std::atomic<bool> done { false };
    std::atomic<int> connections { 0 };
    std::thread answerer;

    Listener()
    {
        // Port 0 lets the system choose a free port; binding to loopback keeps the listener local.
        // If binding fails no thread starts, which the test checks through joinable().
        if (socket.createListener(0, "127.0.0.1"))
            answerer = std::thread(
                [this]
                {
                    // The 20 ms wait bounds how long the thread takes to see `done`, so the
                    // destructor's join returns promptly.
                    while (! done.load())
                        if (socket.waitUntilReady(true, 20) == 1)
                        {
                            // The unique_ptr closes each accepted connection as soon as it has
                            // been counted.
                            std::unique_ptr<juce::StreamingSocket> caller(
                                socket.waitForNextConnection());
                            ++connections;
                        }
                });
    }
    ~Listener()
    {
        // `done` must be set before the join, or the polling loop would never end.
        done = true;
        if (answerer.joinable())
            answerer.join();
    }
};
} // namespace

// A file is read for its own bytes only: one that names another file or an address, or holds a
// picture, is refused as not audio, and nothing outside it is opened.
TEST(DecodeRefused, FilesThatNameOtherFilesOrAddressesOrHoldNoSound)
{
    Listener listener;
    ASSERT_TRUE(listener.answerer.joinable());
    const auto port = juce::String(listener.socket.getBoundPort());
    // Every manifest below points at this address, so any fetch would show up as a connection.
    const auto url = "http://127.0.0.1:" + port + "/remote.mp4";
    // A script names a file beside it as a user's would; the folder is made the current one.
    encoded("s16.wav", "-i TONE -c:a pcm_s16le");
    const auto home = juce::File::getCurrentWorkingDirectory();
    // The relative name in the concat script resolves against the current directory, which is
    // restored before the connection check.
    folder().setAsCurrentWorkingDirectory();

    const juce::String dash =
        "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
        "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\" type=\"static\" "
        "mediaPresentationDuration=\"PT10S\" minBufferTime=\"PT1S\">\n<BaseURL>" +
        url +
        "</BaseURL>\n<Period><AdaptationSet mimeType=\"audio/mp4\"><Representation id=\"a\" "
        "bandwidth=\"128000\" codecs=\"mp4a.40.2\" audioSamplingRate=\"48000\">"
        "<BaseURL>remote.mp4</BaseURL></Representation></AdaptationSet></Period>\n</MPD>\n";
    // Declares an RTP audio stream on the listener's port.
    const juce::String sdp = "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\n"
                             "m=audio " +
                             port + " RTP/AVP 0\n";
    const juce::String hls =
        "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\n" + url + "\n#EXT-X-ENDLIST\n";
    const auto text = [](const juce::String& name, const juce::String& s)
    { return written(name, s.toRawUTF8(), size_t(s.getNumBytesAsUTF8())); };
    // Every file carries an audio extension while holding a manifest, playlist, script or single
    // image instead of sound.
    const juce::File files[] = {
        text("dash.mp3", dash),
        text("sdp.mp3", sdp),
        text("concat.mp3", "ffconcat version 1.0\nfile 's16.wav'\n"),
        text("playlist.m3u8", hls),
        encoded("png.wav", "-f lavfi -i color=red:size=64x64 -frames:v 1 -c:v png -f image2pipe"),
        encoded("jpeg.mp3",
                "-f lavfi -i color=red:size=64x64 -frames:v 1 -c:v mjpeg -f image2pipe"),
    };
    for (const auto& file : files)
    {
        // A zero size would mean the file was never written, which would make the refusal
        // meaningless.
        ASSERT_GT(file.getSize(), 0) << file.getFileName();
        juce::String error;
        EXPECT_EQ(openAudioFile(file, error), nullptr) << file.getFileName();
        EXPECT_TRUE(error.startsWith("not an audio file")) << file.getFileName() << ": " << error;
    }
    home.setAsCurrentWorkingDirectory();
    // Any connection means some file made the decoder reach the listener.
    EXPECT_EQ(listener.connections.load(), 0) << "a file made the decoder connect";
}
