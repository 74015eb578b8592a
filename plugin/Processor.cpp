#include "Processor.h"

#include "AudioFileOpen.h"
#include "OutsideText.h"
#include "StandaloneHooks.h"
#include "StateBlob.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr int kScratchMargin = 64;
// How often the meter data is brought up to date while no window draws it.
constexpr int kMeterTimerMs = 50;
} // namespace

LirnProcessor::LirnProcessor(EditorFactory editorFactory)
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      makeEditor(editorFactory), sysL(kScratchMargin), sysR(kScratchMargin),
      filmAudio(2 * kScratchMargin)
{
    meterTimer.startTimer(kMeterTimerMs);
    if (isStandalone() && lirnStandaloneHook != nullptr)
        lirnStandaloneHook(*this);
    // A host's audio is what LIRN shows: a variable left in a DAW's environment must not
    // replace it.
    if (isStandalone())
    {
        loadAuditionFile();
        setUpOffline();
    }
}

void LirnProcessor::setUpOffline()
{
    if (lirn::environmentPath("LIRN_OFFLINE").value_or(juce::String()).isEmpty())
        return;
    // The file and the film are paths: their bytes are kept as the system gave them.
    const auto request = lirn::offlineRequestFromVariables(
        [](const char* name)
        {
            return std::strcmp(name, "LIRN_AUDITION") == 0 || std::strcmp(name, "LIRN_OUT") == 0
                       ? lirn::environmentPath(name)
                       : lirn::environmentText(name);
        });
    juce::String error;
    lirn::OfflineSettings settings;
    if (request.input.isEmpty())
        error = "LIRN_AUDITION is not set";
    else if (request.out.isEmpty())
        error = "LIRN_OUT is not set";
    else if (checkOfflineRequest(request, settings, error) &&
             ! lirn::loadOfflineJob(settings, offline, error))
        error = request.input + ": " + error;
    if (error.isEmpty())
        filmFormat = settings.filmFormat;
    // A job that cannot run is done from the start, so the run ends with its reason.
    offline.error = error;
    offline.done = error.isNotEmpty();
    offline.active = true;
}

void LirnProcessor::loadAuditionFile()
{
    const auto path = lirn::environmentPath("LIRN_AUDITION").value_or(juce::String());
    if (path.isEmpty() ||
        lirn::environmentPath("LIRN_OFFLINE").value_or(juce::String()).isNotEmpty())
        return;
    if (! playerLoad(lirn::fileFromArgument(path)))
        std::fprintf(stderr, "LIRN: LIRN_AUDITION: could not open %s: %s\n",
                     lirn::printable(path).toRawUTF8(), player.loadError.toRawUTF8());
}

LirnProcessor::~LirnProcessor()
{
    meterTimer.stopTimer();
    recorder.stop();
    playerEject();
}

void LirnProcessor::prepareToPlay(double sampleRate, int blockSize)
{
    // The offline job measures at the file's rate and owns the film's audio buffer.
    if (offline.active.load())
        return;
    analyzer.prepare(sampleRate);
    host.blockSize.store(blockSize);
    const auto block = static_cast<size_t>(juce::jmax(0, blockSize));
    filmAudio.assign(2 * (block + kScratchMargin), 0.0f);
    sysL.assign(block + kScratchMargin, 0.0f);
    sysR.assign(block + kScratchMargin, 0.0f);
    recorder.prepareAudio(static_cast<int>(block) + kScratchMargin);
    player.prepare(sampleRate, blockSize);
}

void LirnProcessor::releaseResources()
{
    player.release();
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
        host.bpm.exchange(*bpm);
        host.bpmKnown.exchange(true);
    }
    if (const auto ppq = position->getPpqPosition())
        host.ppq.exchange(*ppq);
    host.playing.exchange(position->getIsPlaying());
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
        player.render(buffer);

    readHostPosition();
    analyzer.channels.store(channels);
    // A host may send more than it prepared for: the scratch buffers keep their size and the
    // block is taken in pieces, so the audio thread never allocates.
    const int piece = static_cast<int>(sysL.size());
    for (int offset = 0; offset < n; offset += piece)
        analysePiece(buffer, offset, std::min(piece, n - offset), fileLoaded);

    // The stand-alone application never echoes its input or the system audio.
    if (isStandalone() && ! fileLoaded && ! buffer.hasBeenCleared())
        buffer.clear();
}

void LirnProcessor::analysePiece(const juce::AudioBuffer<float>& buffer, int offset, int n,
                                 bool fileLoaded)
{
    const float* L = buffer.getReadPointer(0, offset);
    const float* R = buffer.getReadPointer(buffer.getNumChannels() > 1 ? 1 : 0, offset);
    if (isStandalone() && source.load() == 1 && ! fileLoaded)
    {
        systemAudio.pull(sysL.data(), sysR.data(), n, analyzer.sampleRate.load());
        L = sysL.data();
        R = sysR.data();
    }

    analyzer.process(L, R, n);

    if (recorder.recording.load())
    {
        float* out = filmAudio.data();
        for (int i = 0; i < n; ++i)
        {
            out[2 * i] = L[i];
            out[2 * i + 1] = R[i];
        }
        recorder.pushAudio(out, n);
    }
}

void LirnProcessor::MeterTimer::hiResTimerCallback()
{
    // An offline film measures on its frames' clock alone: a slow frame must not let the real
    // clock move the meters between frames, or the film would depend on the machine's speed.
    if (processor.offline.active.load())
        return;
    processor.meterSession.idleUpdate(processor.analyzer, processor.host.info());
}

juce::AudioProcessorEditor* LirnProcessor::createEditor()
{
    return makeEditor != nullptr ? makeEditor(*this) : nullptr;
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
    const juce::ScopedLock sl(filmLock);
    return filmLook;
}

void LirnProcessor::setFilmLook(const FilmLook& look)
{
    const juce::ScopedLock sl(filmLock);
    filmLook = look;
}

LirnProcessor::FilmFiles LirnProcessor::copyFilmFiles() const
{
    const juce::ScopedLock sl(filmLock);
    return filmFiles;
}

void LirnProcessor::setFilmFiles(const FilmFiles& files)
{
    const juce::ScopedLock sl(filmLock);
    filmFiles = files;
}
