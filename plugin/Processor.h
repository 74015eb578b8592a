#pragma once

#include "Analyzer.h"
#include "SystemAudio.h"
#include "VideoRec.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

/** The plug-in's processor: passes audio through untouched, feeds the analyzer, and holds the
    state, the film controls, the file player and the offline job that the editor drives. */
class LirnProcessor : public juce::AudioProcessor, public juce::ChangeBroadcaster
{
public:
    /** The film's title-card data. */
    struct FilmLook
    {
        int templateIndex = 0;
        juce::String title, artist, artPath;
        bool showMark = false;
        float artAlpha = 1.0f;
    };

    /** The stand-alone application's file player. */
    struct Player
    {
        juce::AudioFormatManager formats;
        juce::TimeSliceThread readAhead { "lirn player" };
        std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
        juce::AudioTransportSource transport;
        juce::CriticalSection lock;
        std::atomic<bool> loaded { false }, playing { false };
        juce::String fileName;
        std::vector<float> waveform;
        double preparedRate = 48000.0;
        int preparedBlock = 512;
    };

    /** A headless film render of an audio file. */
    struct Offline
    {
        std::atomic<bool> active { false };
        std::vector<float> audioL, audioR;
        double sampleRate = 48000.0;
        double bpm = 0.0, beat0 = 0.0;
        int fps = 30, preroll = 0, totalFrames = 0, width = 0, height = 0;
        int64_t feedPos = 0;
        juce::String outPath;
        bool done = false;
    };

    LirnProcessor();
    ~LirnProcessor() override;

    const juce::String getName() const override { return "LIRN"; }
    void prepareToPlay(double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& block) override;
    void setStateInformation(const void* data, int size) override;

    FilmLook copyFilmLook() const;
    void setFilmLook(const FilmLook& look);

    // Analysis and host information
    lirn::Analyzer analyzer;
    std::atomic<int> hostBlockSize { 0 };
    std::atomic<double> hostBpm { 120.0 }, hostPpq { 0.0 };
    std::atomic<bool> hostPlaying { false }, hostBpmKnown { false };

    // Film recording
    lirnfilm::VideoRec recorder;
    std::atomic<bool> filmStartRequest { false }, filmStopRequest { false }, filmEvent { false };
    std::atomic<int> filmFormat { 1 };
    bool filmMp4 = true;
    juce::String filmLastPath, filmFolder, filmError;

    // System audio and source selection
    lirnsys::SystemAudio systemAudio;
    std::atomic<int> source { 0 };

    // Editor state
    juce::ValueTree state { "LIRN" };
    juce::CriticalSection stateLock;

    Player player;
    Offline offline;

private:
    bool isStandalone() const { return wrapperType == wrapperType_Standalone; }
    void readHostPosition();

    FilmLook filmLook;
    juce::CriticalSection filmLookLock;
    std::vector<float> sysL, sysR, filmAudio;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LirnProcessor)
};
