#include "FilePlayer.h"

#include "AudioFileOpen.h"

#include <algorithm>
#include <cmath>

namespace lirn
{
namespace
{
constexpr int kFadeSamples = 256;
// A seek never lands closer than this to the end of the file.
constexpr double kEndMargin = 0.05;
constexpr int kStopWaitMs = 2000;
// The length a source gives while the end is unknown: positions never wrap before it.
constexpr juce::int64 kUnknownLength = juce::int64 { 1 } << 40;

/** A file in a loop, for the read-ahead thread: it starts again where its reader finds the end,
    which may be long after it started playing. Positions are counted on from the start; the
    place in the file is their remainder by the length once that is known. */
class LoopingFileSource : public juce::PositionableAudioSource
{
public:
    explicit LoopingFileSource(std::unique_ptr<juce::AudioFormatReader> r) : reader(std::move(r)) {}

    void prepareToPlay(int, double) override {}
    void releaseResources() override {}

    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override
    {
        auto at = next.load();
        for (int done = 0; done < info.numSamples;)
        {
            auto end = knownLength(*reader);
            if (end == 0)
            {
                info.buffer->clear(info.startSample + done, info.numSamples - done);
                break;
            }
            const auto from = end > 0 ? at % end : at;
            auto n = info.numSamples - done;
            if (end > 0)
                n = static_cast<int>(std::min<juce::int64>(n, end - from));
            reader->read(info.buffer, info.startSample + done, n, from, true, true);
            // The end met inside this piece: what lies past it is read again from the start.
            end = knownLength(*reader);
            if (end >= 0 && from + n > end)
                n = static_cast<int>(std::max<juce::int64>(end - from, 0));
            at += n;
            done += n;
        }
        next.store(at);
    }

    void setNextReadPosition(juce::int64 position) override { next.store(position); }
    juce::int64 getNextReadPosition() const override { return next.load(); }
    juce::int64 getTotalLength() const override
    {
        const auto end = knownLength(*reader);
        return end > 0 ? end : kUnknownLength;
    }
    bool isLooping() const override { return true; }
    void setLooping(bool) override {}

    juce::AudioFormatReader& fileReader() { return *reader; }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::atomic<juce::int64> next { 0 };
};
} // namespace

std::vector<float> waveformOverview(const FileCount& count, int columns)
{
    std::vector<float> overview(static_cast<size_t>(columns), 0.0f);
    const auto n = count.length;
    const auto step = std::max<juce::int64>(n / columns, 1);
    const auto peaks = static_cast<juce::int64>(count.peaks.size());
    float loudest = 0.0f;
    for (int i = 0; i < columns && i * step < n; ++i)
    {
        auto& v = overview[static_cast<size_t>(i)];
        const auto last = std::min(((i + 1) * step - 1) / count.peakStretch, peaks - 1);
        for (auto k = i * step / count.peakStretch; k <= last; ++k)
            v = std::max(v, count.peaks[static_cast<size_t>(k)]);
        loudest = std::max(loudest, v);
    }
    if (loudest > 0.0f)
        for (auto& v : overview)
            v = std::sqrt(v / loudest);
    return overview;
}

FilePlayer::FilePlayer()
{
    outputRate.store(preparedRate);
}

FilePlayer::~FilePlayer()
{
    eject();
    readAhead.stopThread(kStopWaitMs);
}

bool FilePlayer::load(const juce::File& file)
{
    auto opened = openAudioFileToPlay(file, loadError);
    if (opened == nullptr)
        return false;
    const double fileRate = opened->sampleRate;
    auto source = std::make_unique<LoopingFileSource>(std::move(opened));
    auto* fileReader = &source->fileReader();
    // Plug-ins in a host never load a file, so they never run this thread.
    if (! readAhead.isThreadRunning())
        readAhead.startThread();

    {
        const juce::ScopedLock sl(lock);
        transport.setSource(nullptr);
        readerSource = std::move(source);
        reader = fileReader;
        transport.setSource(readerSource.get(), kReadAheadSamples, &readAhead, fileRate, 2);
        transport.prepareToPlay(preparedBlock, preparedRate);
        transport.setNextReadPosition(0);
        // Pausing is our own flag: the transport keeps running so that stopping it never waits
        // for a callback that cannot take the lock.
        transport.start();
        fileName = file.getFileName();
        loadedFile = file;
        waveform.clear();
        position.store(0);
        loaded.store(true);
    }
    refresh();
    playing.store(true);
    return true;
}

void FilePlayer::refresh()
{
    if (reader == nullptr)
        return;
    const auto known = knownLength(*reader);
    const auto fileLength = known >= 0 ? known : reader->lengthInSamples;
    length.store(static_cast<int64_t>(static_cast<double>(fileLength) * outputRate.load() /
                                      reader->sampleRate));
    if (! waveform.empty())
        return;
    if (const auto count = countOf(*reader))
    {
        auto overview = waveformOverview(*count);
        const juce::ScopedLock sl(lock);
        waveform = std::move(overview);
    }
}

void FilePlayer::playPause()
{
    if (loaded.load())
        playing.store(! playing.load());
}

void FilePlayer::seek(double seconds)
{
    refresh();
    const double rate = outputRate.load();
    if (! loaded.load() || ! (rate > 0.0))
        return;
    const double end = std::max(0.0, static_cast<double>(length.load()) / rate - kEndMargin);
    const double t = seconds < 0.0 ? 0.0 : std::min(seconds, end);
    const auto target = static_cast<int64_t>(t * rate);
    // The transport guards its own position; the player's lock is not needed.
    transport.setNextReadPosition(target);
    position.store(target);
}

void FilePlayer::eject()
{
    const juce::ScopedLock sl(lock);
    transport.setSource(nullptr);
    readerSource.reset();
    reader = nullptr;
    loaded.store(false);
    playing.store(false);
    fileName.clear();
    loadedFile = juce::File();
    waveform.clear();
    position.store(0);
    length.store(0);
}

void FilePlayer::prepare(double sampleRate, int blockSize)
{
    const juce::ScopedLock sl(lock);
    preparedRate = sampleRate;
    preparedBlock = blockSize;
    transport.prepareToPlay(blockSize, sampleRate);
    outputRate.store(sampleRate);
    position.store(transport.getNextReadPosition());
    refresh();
}

void FilePlayer::release()
{
    const juce::ScopedLock sl(lock);
    transport.releaseResources();
}

void FilePlayer::render(juce::AudioBuffer<float>& buffer)
{
    const juce::ScopedTryLock tl(lock);
    const bool play = playing.load();
    if (! tl.isLocked() || readerSource == nullptr || (! play && ! wasPlaying))
    {
        buffer.clear();
        return;
    }
    transport.getNextAudioBlock(juce::AudioSourceChannelInfo(buffer));
    if (! play)
    {
        // The block after a pause fades out instead of stopping with a click.
        const int n = buffer.getNumSamples();
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.applyGainRamp(c, 0, std::min(kFadeSamples, n), 1.0f, 0.0f);
        if (n > kFadeSamples)
            buffer.clear(kFadeSamples, n - kFadeSamples);
    }
    wasPlaying = play;
    position.store(transport.getNextReadPosition());
}

double FilePlayer::positionSeconds() const
{
    const double rate = outputRate.load();
    return loaded.load() && rate > 0.0 ? static_cast<double>(position.load()) / rate : 0.0;
}

double FilePlayer::lengthSeconds() const
{
    const double rate = outputRate.load();
    return loaded.load() && rate > 0.0 ? static_cast<double>(length.load()) / rate : 0.0;
}

juce::String FilePlayer::copyFileName() const
{
    const juce::ScopedLock sl(lock);
    return fileName;
}

} // namespace lirn
