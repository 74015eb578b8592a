#include "FilePlayer.h"

#include "AudioFileOpen.h"

#include <cmath>

namespace lirn
{
namespace
{
constexpr int kOverviewChunk = 16384;
constexpr int kFadeSamples = 256;
// A seek never lands closer than this to the end of the file.
constexpr double kEndMargin = 0.05;
constexpr int kStopWaitMs = 2000;
} // namespace

std::vector<float> waveformOverview(juce::AudioFormatReader& reader, int columns)
{
    std::vector<float> overview(static_cast<size_t>(columns), 0.0f);
    const juce::int64 n = reader.lengthInSamples;
    juce::int64 step = n / columns;
    if (step == 0)
        step = 1;
    const int chunk = static_cast<int>(std::min<juce::int64>(step, kOverviewChunk));
    juce::AudioBuffer<float> buffer(2, chunk);
    float loudest = 0.0f;
    for (int i = 0; i < columns && i * step < n; ++i)
    {
        reader.read(&buffer, 0, chunk, i * step, true, true);
        const float v = buffer.getMagnitude(0, chunk);
        overview[static_cast<size_t>(i)] = std::isfinite(v) ? v : 0.0f;
        loudest = std::max(loudest, overview[static_cast<size_t>(i)]);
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
    auto reader = openAudioFileToPlay(file, loadError);
    if (reader == nullptr)
        return false;
    auto overview = waveformOverview(*reader);
    const double fileRate = reader->sampleRate;
    auto source = std::make_unique<juce::AudioFormatReaderSource>(reader.release(), true);
    source->setLooping(true);
    // Plug-ins in a host never load a file, so they never run this thread.
    if (! readAhead.isThreadRunning())
        readAhead.startThread();

    {
        const juce::ScopedLock sl(lock);
        transport.setSource(nullptr);
        readerSource = std::move(source);
        transport.setSource(readerSource.get(), kReadAheadSamples, &readAhead, fileRate, 2);
        transport.prepareToPlay(preparedBlock, preparedRate);
        transport.setNextReadPosition(0);
        // Pausing is our own flag: the transport keeps running so that stopping it never waits
        // for a callback that cannot take the lock.
        transport.start();
        fileName = file.getFileName();
        waveform = std::move(overview);
        length.store(transport.getTotalLength());
        position.store(0);
        loaded.store(true);
    }
    playing.store(true);
    return true;
}

void FilePlayer::playPause()
{
    if (loaded.load())
        playing.store(! playing.load());
}

void FilePlayer::seek(double seconds)
{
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
    loaded.store(false);
    playing.store(false);
    fileName.clear();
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
    length.store(transport.getTotalLength());
    position.store(transport.getNextReadPosition());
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
