#pragma once

#include "AnalysisSource.h"
#include "Analyzer.h"
#include "FilePlayer.h"
#include "MeterSession.h"
#include "OfflineJob.h"
#include "SystemAudio.h"
#include "VideoRec.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

/** The plug-in's processor: passes audio through untouched, feeds the analyzer, and holds the
    measurement, the state, the film controls, the file player and the offline job that the
    editor drives. It lives as long as the plug-in; editors come and go. */
class LirnProcessor : public juce::AudioProcessor, public juce::ChangeBroadcaster
{
public:
    /** Makes the window; the plug-in's entry point gives it, tests may leave it out. */
    using EditorFactory = juce::AudioProcessorEditor* (*)(LirnProcessor&);

    /** The film's title-card data. */
    struct FilmLook
    {
        int templateIndex = 0;
        juce::String title, artist, artPath;
        bool showMark = false;
        float artAlpha = 1.0f;
    };

    /** The stand-alone application's file player. */
    using Player = lirn::FilePlayer;

    /** A film of an audio file rendered frame by frame instead of played; while `active` the
        device's audio plays no part. */
    struct Offline : lirn::OfflineJob
    {
        std::atomic<bool> active { false };
    };

    /** Where films go and how the last one ended; guarded, read by the editor's tick. */
    struct FilmFiles
    {
        juce::String folder, lastPath, error;
    };

    explicit LirnProcessor(EditorFactory editorFactory = nullptr);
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
    bool hasEditor() const override { return makeEditor != nullptr; }
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& block) override;
    void setStateInformation(const void* data, int size) override;

    // The file player's operations (message thread).
    bool playerLoad(const juce::File& file) { return player.load(file); }
    void playerPlayPause() { player.playPause(); }
    void playerSeek(double seconds) { player.seek(seconds); }
    void playerEject() { player.eject(); }

    FilmLook copyFilmLook() const;
    /** True in the stand-alone application, false in every plug-in host. */
    bool isStandalone() const { return wrapperType == wrapperType_Standalone; }
    void setFilmLook(const FilmLook& look);
    FilmFiles copyFilmFiles() const;
    void setFilmFiles(const FilmFiles& files);

    /** The analyzer, the meter data and the host's readings, for a canvas to measure from. */
    lirn::AnalysisSource analysisSource() { return { analyzer, meterSession, host }; }

    // Analysis and host information
    lirn::Analyzer analyzer;
    lirn::HostReadings host;
    /** Kept measuring by the processor's timer while no window draws it. */
    lirn::MeterSession meterSession;

    // Film recording
    lirnfilm::VideoRec recorder;
    std::atomic<bool> filmStartRequest { false }, filmStopRequest { false }, filmEvent { false };
    std::atomic<int> filmFormat { 1 };
    std::atomic<bool> filmMp4 { true };

    // System audio and source selection
    lirnsys::SystemAudio systemAudio;
    std::atomic<int> source { 0 };

    // Editor state
    juce::ValueTree state { "LIRN" };
    juce::CriticalSection stateLock;

    Player player;
    Offline offline;

private:
    /** Drains the analyzer's history into the meter data while no frame does. */
    class MeterTimer : public juce::HighResolutionTimer
    {
    public:
        explicit MeterTimer(LirnProcessor& p) : processor(p) {}
        ~MeterTimer() override { stopTimer(); }
        void hiResTimerCallback() override;

    private:
        LirnProcessor& processor;
    };

    void readHostPosition();
    /** `LIRN_AUDITION` names a file to play from the start, unless a film is rendered offline. */
    void loadAuditionFile();
    /** `LIRN_OFFLINE` asks for a film of `LIRN_AUDITION`: the job is read in, or is done at once
        with the reason it cannot run. */
    void setUpOffline();
    /** The analysis and the film's audio of n <= scratch-size samples from offset of buffer. */
    void analysePiece(const juce::AudioBuffer<float>& buffer, int offset, int n, bool fileLoaded);

    EditorFactory makeEditor;
    FilmLook filmLook;
    FilmFiles filmFiles;
    juce::CriticalSection filmLock;
    std::vector<float> sysL, sysR, filmAudio;
    MeterTimer meterTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LirnProcessor)
};
