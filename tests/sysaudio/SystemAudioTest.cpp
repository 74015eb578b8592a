// The capture against a real sound server: a private pulseaudio with a null sink that the test
// starts itself, a player writing into that sink, and the audio callback pulling in real time.
#include "SystemAudio.h"
#include "Processor.h"
#include "PulseServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace lirn::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 480;
constexpr double kToneDb = -20.0;
constexpr double kToneRmsDb = kToneDb - 3.0103;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Calls `block` once per 10 ms of wall time until it returns false (at most 20 s), as a device
// callback would.
template <class Block> void inRealTime(Block block)
{
    const auto start = Clock::now();
    for (int i = 0; i < 2000; ++i)
    {
        std::this_thread::sleep_until(start + std::chrono::microseconds(i * 10000));
        if (! block(Clock::now()))
            return;
    }
}

// Plays into the default output through pacat, in real time from a thread of its own: silence
// until the capture hears the stream running (a player takes a while to start on a busy
// machine), then 2 s of 1 kHz at -20 dBFS, then 0.5 s of silence.
class TonePlayer
{
public:
    TonePlayer(const PulseServer& server, const lirnsys::SystemAudio& capture)
        : pipe(popen((server.environment() + "pacat --raw --format=float32le --rate=48000 "
                                             "--channels=2 --latency-msec=10")
                         .c_str(),
                     "w")),
          thread([this, &capture] { play(capture); })
    {
    }
    ~TonePlayer()
    {
        thread.join();
        if (pipe != nullptr)
            pclose(pipe);
    }

    std::atomic<bool> toneStarted { false }, finished { false };
    Clock::time_point toneAt;

private:
    void play(const lirnsys::SystemAudio& capture)
    {
        std::vector<float> chunk(2 * kBlock);
        const double amplitude = std::pow(10.0, kToneDb / 20.0);
        const auto start = Clock::now();
        int toneFrom = -1;
        for (int b = 0; pipe != nullptr && b < 2000; ++b)
        {
            std::this_thread::sleep_until(start + std::chrono::microseconds(b * 10000));
            if (toneFrom < 0 && capture.framesSeen() > 0)
                toneFrom = b + 20;
            if (toneFrom >= 0 && b >= toneFrom + 250)
                break;
            const bool on = toneFrom >= 0 && b >= toneFrom && b < toneFrom + 200;
            for (int i = 0; i < kBlock; ++i)
            {
                const double n = static_cast<double>(b * kBlock + i);
                const auto v =
                    on ? static_cast<float>(amplitude * std::sin(2.0 * M_PI * 1000.0 * n / kRate))
                       : 0.0f;
                chunk[static_cast<size_t>(2 * i)] = chunk[static_cast<size_t>(2 * i + 1)] = v;
            }
            if (b == toneFrom)
            {
                toneAt = Clock::now();
                toneStarted = true;
            }
            fwrite(chunk.data(), sizeof(float), chunk.size(), pipe);
            fflush(pipe);
        }
        finished = true;
    }

    FILE* pipe;
    std::thread thread;
};

// What the capture delivers at 48 kHz while the player plays, with the tone's first arrival.
struct Captured
{
    std::vector<float> L;
    double latency = -1.0;
};

Captured captureTone(const PulseServer& server, lirnsys::SystemAudio& capture)
{
    Captured out;
    std::vector<float> L(kBlock), R(kBlock);
    TonePlayer player(server, capture);
    inRealTime(
        [&](Clock::time_point now)
        {
            capture.pull(L.data(), R.data(), kBlock, kRate);
            out.L.insert(out.L.end(), L.begin(), L.end());
            const bool heard =
                std::any_of(L.begin(), L.end(), [](float v) { return std::abs(v) > 0.01f; });
            if (heard && out.latency < 0.0 && player.toneStarted)
                out.latency = seconds(player.toneAt, now);
            return ! player.finished;
        });
    return out;
}

// The level and the pitch of one second from the tone's middle, robust to the gaps and lost
// fragments that a busy machine's scheduling leaves in a capture: the level of the loudest tenth
// of its 10 ms pieces (a gap only lowers a piece), the pitch from the median spacing of rising
// zero crossings found to a fraction of a sample (a jump spoils only the spacing it falls in).
std::pair<double, double> levelAndPitch(const std::vector<float>& L)
{
    size_t first = 0;
    while (first < L.size() && std::abs(L[first]) < 0.01f)
        ++first;
    const size_t from = first + static_cast<size_t>(0.5 * kRate);
    const size_t to = from + static_cast<size_t>(kRate);
    if (to > L.size())
        return { -120.0, 0.0 };

    std::vector<double> pieces;
    for (size_t p = from; p + kBlock <= to; p += kBlock)
    {
        double sum = 0.0;
        for (size_t i = p; i < p + kBlock; ++i)
            sum += static_cast<double>(L[i]) * L[i];
        pieces.push_back(10.0 * std::log10(std::max(sum / kBlock, 1e-24)));
    }
    const auto loud = pieces.begin() + static_cast<long>(pieces.size() * 9 / 10);
    std::nth_element(pieces.begin(), loud, pieces.end());

    std::vector<double> spacings;
    double last = -1.0;
    for (size_t i = from; i < to; ++i)
        if (L[i - 1] < 0.0f && L[i] >= 0.0f)
        {
            const double at = static_cast<double>(i - 1) + L[i - 1] / (L[i - 1] - L[i]);
            if (last >= 0.0)
                spacings.push_back(at - last);
            last = at;
        }
    if (spacings.empty())
        return { *loud, 0.0 };
    const auto middle = spacings.begin() + static_cast<long>(spacings.size() / 2);
    std::nth_element(spacings.begin(), middle, spacings.end());
    return { *loud, kRate / *middle };
}

// Samples of the 2 s tone whose magnitude is above a tenth of its amplitude.
const int kToneSamplesAbove = static_cast<int>(2.0 * kRate * (1.0 - 2.0 * std::asin(0.1) / M_PI));

// How many of the block the analyzer took last are louder than the level.
int newestSamplesAbove(const lirn::Analyzer& analyzer, float level)
{
    const auto end = analyzer.writePos.load();
    const auto mask = static_cast<int64_t>(analyzer.ringL.size()) - 1;
    int count = 0;
    for (int64_t i = end - kBlock; i < end; ++i)
        count += std::abs(analyzer.ringL[static_cast<size_t>(i & mask)]) > level ? 1 : 0;
    return count;
}

class SystemAudioCapture : public testing::Test
{
protected:
    void SetUp() override
    {
        if (! PulseServer::installed())
            GTEST_SKIP() << "pulseaudio is not installed: the capture tests need it";
        server = std::make_unique<PulseServer>();
        ASSERT_TRUE(server->ok()) << "the private sound server did not start";
    }

    // A second null sink at 44.1 kHz becomes the default output.
    bool switchToA44100Output() const
    {
        return server->run("pactl load-module module-null-sink sink_name=other rate=44100 "
                           "channels=2 >/dev/null && pactl set-default-sink other");
    }

    std::unique_ptr<PulseServer> server;
};
} // namespace

TEST_F(SystemAudioCapture, AToneReachesTheAnalyzerAtItsLevelAndSilenceFollowsIt)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    LirnProcessor p;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    p.prepareToPlay(kRate, kBlock);
    ASSERT_TRUE(p.systemAudio.start()) << p.systemAudio.error;
    EXPECT_EQ(p.systemAudio.captureRate(), kRate);
    p.source = 1;

    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    Clock::time_point lastSound {};
    bool heard = false;
    int samplesHeard = 0;
    double latency = -1.0, loudestBlockDb = -120.0, peakDb = -120.0;
    float loudestAfter = 0.0f;
    {
        TonePlayer player(*server, p.systemAudio);
        inRealTime(
            [&](Clock::time_point now)
            {
                buffer.clear();
                p.processBlock(buffer, midi);
                const float peak = p.analyzer.callPeakL.load();
                // The tone's start time is read only once the player says it is set.
                if (peak > 0.01f && player.toneStarted)
                {
                    if (! heard)
                        latency = seconds(player.toneAt, now);
                    heard = true;
                    samplesHeard += newestSamplesAbove(p.analyzer, 0.01f);
                    lastSound = now;
                    // A 100 ms block that the jitter buffer filled whole on a busy
                    // machine measures the tone exactly.
                    loudestBlockDb =
                        std::max(loudestBlockDb, static_cast<double>(p.analyzer.rmsLDb.load()));
                    peakDb = std::max(peakDb, 20.0 * std::log10(peak));
                }
                else if (heard && seconds(lastSound, now) > 0.3)
                {
                    loudestAfter = std::max(loudestAfter, peak);
                }
                return ! player.finished;
            });
    }
    ASSERT_TRUE(heard) << "nothing arrived";
    std::printf("capture latency (written to the sound server to the analyzer): %.0f ms\n",
                latency * 1000.0);
    std::printf("level error: rms %+.3f dB, peak %+.3f dB\n", loudestBlockDb - kToneRmsDb,
                peakDb - kToneDb);
    EXPECT_NEAR(peakDb, kToneDb, 0.5);
    EXPECT_NEAR(loudestBlockDb, kToneRmsDb, 0.5);
    // Underruns on a busy machine delay parts of the tone, never repeat them: about as many
    // samples are heard as the tone has above that level (the server itself may hand a monitor
    // a few milliseconds twice when it rewinds a late player).
    EXPECT_NEAR(samplesHeard, kToneSamplesAbove, 0.05 * kToneSamplesAbove)
        << "the tone is heard once, whole";
    EXPECT_EQ(loudestAfter, 0.0f) << "after the player stops: silence, not a repeated buffer";
}

TEST_F(SystemAudioCapture, FollowsAChangeOfTheDefaultOutput)
{
    lirnsys::SystemAudio capture;
    ASSERT_TRUE(capture.start()) << capture.error;
    ASSERT_TRUE(switchToA44100Output());
    const auto asked = Clock::now();
    while (! capture.deviceChanged.load() && Clock::now() - asked < std::chrono::seconds(3))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(capture.deviceChanged.exchange(false)) << "the default output's change was missed";

    // What the editor does on the change: start again, on the new output, and hear it.
    capture.stop();
    ASSERT_TRUE(capture.start()) << capture.error;
    const auto [rmsDb, hz] = levelAndPitch(captureTone(*server, capture).L);
    EXPECT_NEAR(rmsDb, kToneRmsDb, 0.5);
}

TEST_F(SystemAudioCapture, A44100OutputKeepsLevelAndPitchAt48000)
{
    ASSERT_TRUE(switchToA44100Output());
    lirnsys::SystemAudio capture;
    ASSERT_TRUE(capture.start()) << capture.error;
    EXPECT_EQ(capture.captureRate(), 44100.0);
    const auto [rmsDb, hz] = levelAndPitch(captureTone(*server, capture).L);
    std::printf("44.1 kHz capture at 48 kHz: level error %+.3f dB, 1 kHz measured at %.2f Hz\n",
                rmsDb - kToneRmsDb, hz);
    EXPECT_NEAR(rmsDb, kToneRmsDb, 0.5);
    EXPECT_NEAR(hz, 1000.0, 1.0) << "the pitch must survive the rate conversion";
}

TEST(SystemAudio, WithoutASoundServerTheStartFailsAndStaysStopped)
{
    char dir[] = "/tmp/lirn-noserver-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string socket = std::string("unix:") + dir + "/native";
    const char* old = std::getenv("PULSE_SERVER");
    const std::string saved = old != nullptr ? old : "";
    setenv("PULSE_SERVER", socket.c_str(), 1);

    lirnsys::SystemAudio capture;
    EXPECT_FALSE(capture.start());
    EXPECT_EQ(capture.error, "no sound server running: system audio needs PulseAudio or PipeWire");
    EXPECT_FALSE(capture.isRunning());
    std::vector<float> L(kBlock, 1.0f), R(kBlock, 1.0f);
    capture.pull(L.data(), R.data(), kBlock, kRate);
    EXPECT_EQ(L, std::vector<float>(kBlock, 0.0f));

    if (old != nullptr)
        setenv("PULSE_SERVER", saved.c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
    rmdir(dir);
}
