/*
 * Drives LirnProcessor through its audio, bus layout, play-head and state interfaces and checks
 * what lands in its analyzer, host and recorder members. Each test builds a fresh processor
 * through makeProcessor and calls prepareToPlay before any processBlock. Audio comes from seeded
 * noise, so every run feeds the same samples. The filming test runs processBlock inside allocation
 * and lock counters while a second thread pushes video frames to the recorder. The state tests
 * serialise the ValueTree with getStateInformation and count change messages after
 * dispatchPendingMessages has delivered them.
 */
#include "Processor.h"
#include "AllocationCounter.h"
#include "LockCounter.h"
#include "Signals.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace lirn::test;

namespace
{
using Wrapper = juce::AudioProcessor::WrapperType;

// JUCE reads the wrapper type from a global when a processor is constructed. It is set just before
// make_unique and reset to Undefined right after, so it does not carry over into processors
// created elsewhere.
std::unique_ptr<LirnProcessor> makeProcessor(Wrapper wrapper)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(wrapper);
    auto p = std::make_unique<LirnProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

juce::AudioBuffer<float> noiseBuffer(int channels, int samples, uint32_t seed)
{
    // Asks for samples / 48000 seconds at 48 kHz; for example, 12000 samples is 0.25 s. The loop
    // below then reads indices 0 to samples - 1 from it.
    const Stereo s = noise(48000.0, samples / 48000.0, 0.8, seed);
    juce::AudioBuffer<float> b(channels, samples);
    for (int i = 0; i < samples; ++i)
    {
        b.setSample(0, i, s.L[static_cast<size_t>(i)]);
        // A mono buffer takes only the left channel of the noise, and the right channel is
        // discarded.
        if (channels > 1)
            b.setSample(1, i, s.R[static_cast<size_t>(i)]);
    }
    return b;
}

// Puts the same channel set on one input bus and one output bus and returns whether setBusesLayout
// accepted it.
bool setLayout(LirnProcessor& p, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    return p.setBusesLayout(layout);
}

// With answer false, getPosition returns an empty Optional, which is a host that reports no
// position at all. Otherwise it returns info exactly as the test filled it.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! answer)
            return {};
        return info;
    }
    bool answer = true;
    PositionInfo info;
};

// Counts change callbacks. The tests call dispatchPendingMessages before reading calls, so any
// queued change message has been delivered by then.
struct CountingListener : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++calls; }
    int calls = 0;
};
} // namespace

// In every plug-in format the audio leaves exactly as it came in.
TEST(Processor, PassesAudioThroughBitForBit)
{
    // Uneven sizes exercise the last short block. With 7, 12000 samples give 1714 full blocks and
    // a final block of 2. With 4096 there are two full blocks and then 3808 samples.
    for (int channels : { 1, 2 })
        for (int blockSize : { 1, 7, 512, 4096 })
        {
            SCOPED_TRACE(testing::Message() << channels << " channels, block " << blockSize);
            auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
            ASSERT_TRUE(setLayout(*p, channels == 1 ? juce::AudioChannelSet::mono()
                                                    : juce::AudioChannelSet::stereo()));
            p->prepareToPlay(48000.0, blockSize);
            const auto input = noiseBuffer(channels, 12000, 5);
            juce::MidiBuffer midi;
            for (int start = 0; start < input.getNumSamples(); start += blockSize)
            {
                // Clamps the final block to the samples left, for example 12000 - 11998 = 2 when
                // the block size is 7.
                const int n = std::min(blockSize, input.getNumSamples() - start);
                juce::AudioBuffer<float> block(channels, n);
                for (int c = 0; c < channels; ++c)
                    block.copyFrom(c, 0, input, c, start, n);
                p->processBlock(block, midi);
                for (int c = 0; c < channels; ++c)
                    ASSERT_EQ(std::memcmp(block.getReadPointer(c), input.getReadPointer(c, start),
                                          sizeof(float) * static_cast<size_t>(n)),
                              0);
            }
            // Every sample reaches the analyzer exactly once, however the input is split into
            // blocks.
            EXPECT_EQ(p->analyzer.samplesSeen.load(), 12000);
            EXPECT_EQ(p->analyzer.channels.load(), channels);
        }
}

// While a film really records (its writer thread encoding), blocks of every size up to four
// times the prepared one, from each source, allocate nothing and lock nothing: the scratch
// buffers keep their prepared size and the film's audio crosses through a lock-free FIFO.
TEST(Processor, BlocksOfEverySizeWhileFilmingAllocateAndLockNothing)
{
    const struct
    {
        Wrapper wrapper;
        // Only the stand-alone wrapper is tried with source 1; the value is written straight into
        // the processor's member.
        int source;
    } cases[] = { { juce::AudioProcessor::wrapperType_VST3, 0 },
                  { juce::AudioProcessor::wrapperType_Standalone, 0 },
                  { juce::AudioProcessor::wrapperType_Standalone, 1 } };
    // The longest block is 2048, four times the prepared 512, and 4000 blocks are played in all.
    constexpr int kPrepared = 512, kLongest = 4 * kPrepared, kBlocks = 4000;
    // One temporary path serves all three cases, and it is removed when the object goes out of
    // scope.
    const juce::TemporaryFile film(".mp4");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "wrapper " << c.wrapper << " source " << c.source);
        auto p = makeProcessor(c.wrapper);
        p->prepareToPlay(48000.0, kPrepared);
        p->source = c.source;
        // The render thread below stamps frame k at k / 30 seconds, matching the 30 passed here,
        // with 64 by 64 frames.
        ASSERT_TRUE(p->recorder.start(film.getFile().getFullPathName().toRawUTF8(), 64, 64, 48000.0,
                                      30, true));
        // The render thread's side: frames offered while the audio plays.
        std::atomic<bool> playing { true };
        std::thread render(
            [&]
            {
                // The luma plane is 64 * 64 = 4096 bytes and the chroma plane is half that, 2048
                // bytes.
                const std::vector<uint8_t> luma(64 * 64, 80), chroma(64 * 32, 128);
                for (int k = 0; playing.load(); ++k)
                {
                    p->recorder.pushFrame(luma.data(), chroma.data(), 64, 64, k / 30.0);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        // The input is sized for the longest block. Each block refers to its memory without
        // copying, so the block constructor runs inside the counted region too.
        auto input = noiseBuffer(2, kLongest, 11);
        juce::MidiBuffer midi;
        long allocations = 0, locks = 0;
        int64_t played = 0;
        {
            const lirntest::CountAllocations allocationCounter;
            const lirntest::CountLocks lockCounter;
            for (int i = 0; i < kBlocks; ++i)
            {
                // Sizes 1 to kLongest in a scrambled order.
                const int n = 1 + (i * 997) % kLongest;
                juce::AudioBuffer<float> block(input.getArrayOfWritePointers(), 2, n);
                p->processBlock(block, midi);
                played += n;
            }
            // Both counts are read while the counters are still alive, before the scope ends.
            allocations = allocationCounter.count();
            locks = lockCounter.count();
        }
        // The frame thread is stopped and joined before recording stops, so no frame is pushed
        // during shutdown.
        playing = false;
        render.join();
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(locks, 0);
        // The analyzer saw the sum of all block sizes, so no block was skipped or truncated.
        EXPECT_EQ(p->analyzer.samplesSeen.load(), played);
        p->recorder.stop();
        // stop does not finish the film synchronously. The test polls the finished flag and only
        // then takes the result, whose empty error string means the recording completed without
        // error.
        ASSERT_TRUE(waitFor([&] { return p->recorder.finished.load(); }));
        const auto result = p->recorder.takeFinished();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->error, "");
    }
}

TEST(Processor, MonoFeedsTheSameChannelAsLeftAndRight)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_LV2);
    ASSERT_TRUE(setLayout(*p, juce::AudioChannelSet::mono()));
    // The single block that follows holds 24000 samples, five times the prepared 4800.
    p->prepareToPlay(48000.0, 4800);
    auto b = noiseBuffer(1, 4800 * 5, 9);
    juce::MidiBuffer midi;
    p->processBlock(b, midi);
    // Identical left and right channels give a correlation of 1 and a balance of exactly 0.
    EXPECT_NEAR(p->analyzer.correlation.load(), 1.0f, 1e-6f);
    EXPECT_EQ(p->analyzer.balance.load(), 0.0f);
}

TEST(Processor, StandaloneOutputIsSilentButTheInputIsAnalysed)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
    p->prepareToPlay(48000.0, 512);
    auto b = noiseBuffer(2, 512, 3);
    // The peak is taken before processBlock, because the block is overwritten with silence.
    const float inputPeak = b.getMagnitude(0, 0, 512);
    juce::MidiBuffer midi;
    p->processBlock(b, midi);
    // Without a start sample this overload covers all channels and all 512 samples.
    EXPECT_EQ(b.getMagnitude(0, 512), 0.0f);
    EXPECT_EQ(b.getMagnitude(1, 0, 512), 0.0f);
    EXPECT_EQ(p->analyzer.callPeakL.load(), inputPeak);
}

TEST(Processor, LayoutRules)
{
    struct Case
    {
        juce::AudioChannelSet in, out;
        bool accepted;
    };
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    // Only matching mono or stereo pairs are accepted; mixed counts and wider sets are refused.
    for (const auto& c :
         { Case { mono, mono, true }, Case { stereo, stereo, true }, Case { mono, stereo, false },
           Case { stereo, mono, false },
           Case { juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR(), false },
           Case { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(),
                  false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(p->checkBusesLayoutSupported(layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
    EXPECT_EQ(p->getName(), "LIRN");
    EXPECT_FALSE(p->acceptsMidi());
    // The processor exposes no host parameters and takes no MIDI.
    EXPECT_TRUE(p->getParameters().isEmpty());
    EXPECT_EQ(p->getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(p->getBus(false, 0)->getName(), "Output");
}

TEST(Processor, HostInformationFollowsThePlayHead)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    p->prepareToPlay(48000.0, 64);
    FakePlayHead head;
    p->setPlayHead(&head);
    juce::AudioBuffer<float> b(2, 64);
    b.clear();
    juce::MidiBuffer midi;

    head.info.setBpm(97.0);
    head.info.setPpqPosition(12.5);
    head.info.setIsPlaying(true);
    p->processBlock(b, midi);
    EXPECT_EQ(p->host.bpm.load(), 97.0);
    EXPECT_TRUE(p->host.bpmKnown.load());
    EXPECT_EQ(p->host.ppq.load(), 12.5);
    EXPECT_TRUE(p->host.playing.load());

    // A tempo that stops being reported stays; the playing flag always follows.
    head.info = {};
    // Clearing info drops the tempo and position, yet bpm, bpmKnown and ppq keep their last
    // reported values.
    head.info.setIsPlaying(false);
    p->processBlock(b, midi);
    EXPECT_EQ(p->host.bpm.load(), 97.0);
    EXPECT_TRUE(p->host.bpmKnown.load());
    EXPECT_EQ(p->host.ppq.load(), 12.5);
    EXPECT_FALSE(p->host.playing.load());

    // No position at all changes nothing.
    head.answer = false;
    // Playing is set to true here, but getPosition returns nothing, so host.playing stays false
    // from the previous block.
    head.info.setIsPlaying(true);
    p->processBlock(b, midi);
    EXPECT_FALSE(p->host.playing.load());
    // The processor keeps only the pointer, so it is detached before head goes out of scope.
    p->setPlayHead(nullptr);
}

TEST(Processor, EmptyBlocksChangeNothing)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    p->prepareToPlay(48000.0, 64);
    FakePlayHead head;
    head.info.setBpm(140.0);
    p->setPlayHead(&head);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> noSamples(2, 0), noChannels(0, 64);
    p->processBlock(noSamples, midi);
    p->processBlock(noChannels, midi);
    EXPECT_EQ(p->analyzer.writePos.load(), 0);
    // The head reports 140, yet tempo stays at its default of 120 and unknown. Blocks with no
    // samples or no channels update neither the analysis nor the host data.
    EXPECT_FALSE(p->host.bpmKnown.load());
    EXPECT_EQ(p->host.bpm.load(), 120.0);
    p->setPlayHead(nullptr);
}

TEST(Processor, StateRoundTripsAndSendsOneChangeMessage)
{
    auto source = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    source->state.setProperty("layout", 9, nullptr);
    source->state.setProperty("glow", 0.75, nullptr);
    source->state.setProperty("tiles", "36,100,102,41", nullptr);
    source->state.setProperty("filmMark", true, nullptr);
    juce::MemoryBlock blob;
    source->getStateInformation(blob);

    auto target = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    CountingListener listener;
    target->addChangeListener(&listener);
    // Restoring state must notify listeners exactly once, and only after the message queue is
    // dispatched.
    target->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    target->dispatchPendingMessages();
    EXPECT_EQ(listener.calls, 1);
    EXPECT_TRUE(target->state.isEquivalentTo(source->state));
    juce::MemoryBlock again;
    target->getStateInformation(again);
    // Saving the restored state reproduces the original blob byte for byte.
    EXPECT_EQ(again, blob);
    target->removeChangeListener(&listener);
}

TEST(Processor, UnusableBlobsAreIgnoredSilently)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    p->state.setProperty("palette", 4, nullptr);
    const auto before = p->state.createCopy();
    CountingListener listener;
    p->addChangeListener(&listener);

    juce::MemoryBlock foreign;
    {
        juce::MemoryOutputStream out(foreign, false);
        // A well-formed tree whose type differs from the processor's own.
        juce::ValueTree("OTHER").setProperty("palette", 1, nullptr).writeToStream(out);
    }
    const char garbage[] = "not a tree at all";
    // Neither a null pointer, nor a zero size, nor text, nor a foreign tree may change the state
    // or send a change message.
    p->setStateInformation(nullptr, 0);
    p->setStateInformation(garbage, 0);
    // sizeof includes the terminating NUL, so 18 bytes are passed.
    p->setStateInformation(garbage, sizeof garbage);
    p->setStateInformation(foreign.getData(), static_cast<int>(foreign.getSize()));
    p->dispatchPendingMessages();
    EXPECT_EQ(listener.calls, 0);
    EXPECT_TRUE(p->state.isEquivalentTo(before));
    p->removeChangeListener(&listener);
}

// Random bytes never change the state; damaged real blobs may, but nothing may crash or hang.
TEST(Processor, FuzzedBlobsAreSafe)
{
    auto p = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    p->state.setProperty("palette", 4, nullptr);
    p->state.setProperty("tiles", "1,2,3", nullptr);
    juce::Random random(1234);
    juce::MemoryBlock valid;
    p->getStateInformation(valid);
    for (int i = 0; i < 2000; ++i)
    {
        // Pure random blobs are 1 to 64 bytes long.
        juce::MemoryBlock fuzz(static_cast<size_t>(random.nextInt(64)) + 1);
        random.fillBitsRandomly(fuzz.getData(), fuzz.getSize());
        if (i % 2 == 1) // corrupt a real blob: same header, damaged body
        {
            fuzz = valid;
            fuzz[random.nextInt(static_cast<int>(fuzz.getSize()))] =
                static_cast<char>(random.nextInt(256));
            // nextInt(size) returns 0 to size - 1, so the new length is 1 to size and the blob may
            // also be left at full length.
            fuzz.setSize(static_cast<size_t>(random.nextInt(static_cast<int>(fuzz.getSize())) + 1));
        }
        const auto before = p->state.createCopy();
        p->setStateInformation(fuzz.getData(), static_cast<int>(fuzz.getSize()));
        // Only the even, purely random iterations must leave the state untouched; damaged real
        // blobs may change it.
        ASSERT_TRUE(i % 2 == 1 || p->state.isEquivalentTo(before));
    }
}
