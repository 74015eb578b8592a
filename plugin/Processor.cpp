#include "Processor.h"

#include "StateBlob.h"

namespace
{
constexpr int kScratchMargin = 64;

// Grows a scratch vector when a block is longer than prepared; the only callback allocation.
float* scratch(std::vector<float>& v, size_t size)
{
    if (v.size() < size)
        v.resize(size);
    return v.data();
}
} // namespace

LirnProcessor::LirnProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    player.formats.registerBasicFormats();
    player.readAhead.startThread();
}

LirnProcessor::~LirnProcessor()
{
    recorder.recording.store(false);
    {
        const juce::ScopedLock sl(player.lock);
        player.transport.stop();
        player.transport.setSource(nullptr);
        player.readerSource.reset();
        player.loaded.store(false);
        player.playing.store(false);
    }
    player.readAhead.stopThread(2000);
}

void LirnProcessor::prepareToPlay(double sampleRate, int blockSize)
{
    analyzer.prepare(sampleRate);
    hostBlockSize.store(blockSize);
    const auto block = static_cast<size_t>(juce::jmax(0, blockSize));
    filmAudio.assign(2 * block + kScratchMargin, 0.0f);
    sysL.assign(block + kScratchMargin, 0.0f);
    sysR.assign(block + kScratchMargin, 0.0f);

    const juce::ScopedLock sl(player.lock);
    player.preparedRate = sampleRate;
    player.preparedBlock = blockSize;
    player.transport.prepareToPlay(blockSize, sampleRate);
}

void LirnProcessor::releaseResources()
{
    const juce::ScopedLock sl(player.lock);
    player.transport.releaseResources();
}

bool LirnProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    const auto in = layout.getMainInputChannelSet();
    return in == layout.getMainOutputChannelSet() &&
           (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

void LirnProcessor::readHostPosition()
{
    auto* head = getPlayHead();
    if (head == nullptr)
        return;
    const auto position = head->getPosition();
    if (! position.hasValue())
        return;
    if (const auto bpm = position->getBpm())
    {
        hostBpm.exchange(*bpm);
        hostBpmKnown.exchange(true);
    }
    if (const auto ppq = position->getPpqPosition())
        hostPpq.exchange(*ppq);
    hostPlaying.exchange(position->getIsPlaying());
}

void LirnProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    if (n <= 0 || channels <= 0)
        return;

    if (offline.active.load())
    {
        if (! buffer.hasBeenCleared())
            buffer.clear();
        return;
    }

    const bool fileLoaded = player.loaded.load();
    if (fileLoaded)
    {
        const juce::ScopedTryLock tl(player.lock);
        if (tl.isLocked())
            player.transport.getNextAudioBlock(juce::AudioSourceChannelInfo(buffer));
        else
            buffer.clear();
    }

    readHostPosition();

    const float* L = buffer.getReadPointer(0);
    const float* R = buffer.getReadPointer(channels > 1 ? 1 : 0);
    if (isStandalone() && source.load() == 1 && ! fileLoaded)
    {
        float* sl = scratch(sysL, static_cast<size_t>(n));
        float* sr = scratch(sysR, static_cast<size_t>(n));
        systemAudio.pull(sl, sr, n, analyzer.sampleRate.load());
        L = sl;
        R = sr;
    }

    analyzer.channels.store(channels);
    analyzer.process(L, R, n);

    if (recorder.recording.load())
    {
        float* out = scratch(filmAudio, 2 * static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
        {
            out[2 * i] = L[i];
            out[2 * i + 1] = R[i];
        }
        recorder.pushAudio(out, n);
    }

    // The stand-alone application never echoes its input or the system audio.
    if (isStandalone() && ! fileLoaded && ! buffer.hasBeenCleared())
        buffer.clear();
}

void LirnProcessor::getStateInformation(juce::MemoryBlock& block)
{
    juce::ValueTree copy;
    {
        const juce::ScopedLock sl(stateLock);
        copy = state.createCopy();
    }
    block.reset();
    juce::MemoryOutputStream out(block, false);
    copy.writeToStream(out);
}

void LirnProcessor::setStateInformation(const void* data, int size)
{
    if (size <= 0 || ! lirn::isReadableStateBlob(data, static_cast<size_t>(size)))
        return;
    juce::MemoryInputStream in(data, static_cast<size_t>(size), false);
    const auto tree = juce::ValueTree::readFromStream(in);
    if (! tree.isValid() || ! tree.hasType("LIRN"))
        return;
    {
        const juce::ScopedLock sl(stateLock);
        state = tree.createCopy();
    }
    sendChangeMessage();
}

LirnProcessor::FilmLook LirnProcessor::copyFilmLook() const
{
    const juce::ScopedLock sl(filmLookLock);
    return filmLook;
}

void LirnProcessor::setFilmLook(const FilmLook& look)
{
    const juce::ScopedLock sl(filmLookLock);
    filmLook = look;
}
