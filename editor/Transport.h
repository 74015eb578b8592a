#pragma once

#include "Bar.h"
#include "Canvas.h"
#include "Prefs.h"
#include "Processor.h"
#include "Timeline.h"

#include <functional>
#include <memory>

/** What the stand-alone application listens to, and the file player's controls: the INPUT /
    SYSTEM switch, PAUSE and EJECT, the timeline, opening and loading files, and the hints when
    nothing arrives. */
class Transport
{
public:
    /** `layoutChanged` redoes the window's layout after a file comes or goes. */
    Transport(juce::Component& window, LirnProcessor& processor, const lirn::Canvas& canvas,
              LirnPrefs& prefs, Bar& bar, std::function<void()> layoutChanged);

    /** Switches between the audio input (0) and the system audio (1), stand-alone only. */
    void applySource(int source, bool quiet);
    /** The PAUSE / PLAY button and the space key. */
    void togglePlayback();
    /** The EJECT button: back to the live source. */
    void ejectFile();
    /** Seeks the loaded file by some seconds from where it is. */
    void seekBy(double seconds);
    void openFile();
    void loadFile(const juce::File& file);
    /** Whether the open dialog is up. */
    bool choosing() const { return chooser != nullptr; }

    static bool isAudioFile(const juce::String& path);
    /** The open dialog's patterns: every accepted extension in lower and upper case. */
    static juce::String audioFilePatterns();

    /** The transport buttons' labels and which of them and the timeline show. */
    void update();
    /** The tick at time `now`: follows the player, the system output and the silence. */
    void tick(double now);
    /** Whether the stand-alone application has heard nothing for a while, with no file. */
    bool nothingPlaying() const { return silentForAWhile; }

    Timeline timeline;

private:
    /** Follows a change of the default output and hints once when no audio arrives. */
    void tickSystemAudio(double now);
    void tickSilence(double now);

    juce::Component& window;
    LirnProcessor& processor;
    LirnPrefs& prefs;
    Bar& bar;
    std::function<void()> onLayoutChange;
    std::unique_ptr<juce::FileChooser> chooser;
    bool silentForAWhile = false;
    double silenceSince = 0.0;
    double systemStartedAt = 0.0;
    bool systemHintShown = false;
};
