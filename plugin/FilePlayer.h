#pragma once

#include "FfmpegAudioFormat.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace lirn
{

/** The stand-alone application's file player: a loaded file plays in a loop, resampled to the
    device rate, until it is paused or ejected. Its operations run on the message thread; the
    audio thread only tries `lock` and never waits on it. Positions and lengths are counted at
    the transport's output rate (the device's), never at the file's. A file plays at once while
    its reader counts it: until then the length is what the file claims and the waveform is
    empty; refresh() takes them when they are known. */
struct FilePlayer
{
    static constexpr int kOverviewColumns = 600;
    static constexpr int kReadAheadSamples = 65536;

    FilePlayer();
    ~FilePlayer();

    /** Loads a file and starts playing it; false (and nothing changed, `loadError` saying why in
        one line) when it is not an audio file that holds samples. A pipe or a device is refused
        at once. The read-ahead thread starts with the first file. */
    bool load(const juce::File& file);
    /** Pauses a playing file or plays a paused one; nothing without a file. */
    void playPause();
    /** Moves the play position; never closer than 50 ms to the end. Nothing without a file. */
    void seek(double seconds);
    void eject();
    /** Takes the file's exact length and its waveform once its count is done; message thread,
        on a timer. */
    void refresh();

    /** From the processor's prepareToPlay and releaseResources. */
    void prepare(double sampleRate, int blockSize);
    void release();
    /** Audio thread: the next block of the file into every channel, or silence while paused or
        while the lock is busy. */
    void render(juce::AudioBuffer<float>& buffer);

    /** Seconds at the output rate; 0 without a file. Lock-free. */
    double positionSeconds() const;
    double lengthSeconds() const;
    /** The loaded file's name without its folder, empty without a file; for threads other than
        the message thread. */
    juce::String copyFileName() const;

    /** Why the last load failed; message thread. */
    juce::String loadError;
    juce::TimeSliceThread readAhead { "lirn player" };
    std::unique_ptr<juce::PositionableAudioSource> readerSource;
    /** The loaded file's reader, owned by `readerSource`; message thread. */
    juce::AudioFormatReader* reader = nullptr;
    juce::AudioTransportSource transport;
    juce::CriticalSection lock;
    std::atomic<bool> loaded { false }, playing { false };
    /** Written under `lock` on the message thread, which reads them directly; any other thread
        copies them under the lock. */
    juce::String fileName;
    /** The loaded file itself, for a film of the whole song. */
    juce::File loadedFile;
    std::vector<float> waveform;
    double preparedRate = 48000.0;
    int preparedBlock = 512;
    /** Published for readers that must not wait: play position and length in output samples,
        and the output rate. */
    std::atomic<int64_t> position { 0 }, length { 0 };
    std::atomic<double> outputRate { 0.0 };

private:
    /** Audio thread only: whether the last block played, so a pause fades out. */
    bool wasPlaying = false;

    JUCE_DECLARE_NON_COPYABLE(FilePlayer)
};

/** A file's overview of `columns` values in 0..1 from its count: the loudest sample of each
    stretch, square-root scaled against the loudest column. Columns past a short file's end stay
    0. */
std::vector<float> waveformOverview(const FileCount& count,
                                    int columns = FilePlayer::kOverviewColumns);

} // namespace lirn
