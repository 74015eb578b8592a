// What the stand-alone application listens to: the audio input, the system audio, or a file.
#include "Transport.h"

#include "AudioFileOpen.h"
#include "ChooserStart.h"
#include "Clock.h"
#include "OutputDevice.h"

#include <string>
#include <vector>

namespace
{
// Files the player takes, by drop and from the open dialog: whatever its formats read.
const std::vector<std::string>& audioExtensions()
{
    // Built once on first use from every registered format's extensions, lower-cased; later calls
    // reuse the same list.
    static const std::vector<std::string> extensions = []
    {
        juce::AudioFormatManager formats;
        lirn::registerAudioFormats(formats);
        std::vector<std::string> list;
        for (int i = 0; i < formats.getNumKnownFormats(); ++i)
            for (const auto& extension : formats.getKnownFormat(i)->getFileExtensions())
                list.push_back(extension.toLowerCase().toStdString());
        return list;
    }();
    return extensions;
}

// The Linux file chooser matches patterns case-sensitively: "TAKE.WAV" needs "*.WAV".
juce::String openDialogPatterns()
{
    juce::StringArray patterns;
    for (const auto& extension : audioExtensions())
    {
        // Each extension is added in both cases, so ".wav" yields "*.wav" and "*.WAV".
        patterns.add("*" + juce::String(extension));
        patterns.add("*" + juce::String(extension).toUpperCase());
    }
    return patterns.joinIntoString(";");
}

// Starts the capture of everything the computer plays; false with the reason when it cannot.
bool startSystemCapture(lirnsys::SystemAudio& capture, juce::String& error)
{
    // A capture already running counts as success, so choosing SYSTEM again does not restart it.
    if (capture.isRunning() || capture.start())
        return true;
    // The capture's own error text becomes the reason flashed to the user.
    error = capture.error;
    return false;
}
} // namespace

Transport::Transport(juce::Component& w, LirnProcessor& p, const lirn::Canvas& canvas,
                     LirnPrefs& pr, Bar& b, std::function<void()> layoutChanged)
    : timeline(p, canvas), window(w), processor(p), prefs(pr), bar(b),
      onLayoutChange(std::move(layoutChanged))
{
    // addChildComponent adds the timeline hidden; update shows it while a file is loaded and the
    // bar is shown.
    window.addChildComponent(timeline);
}

bool Transport::isAudioFile(const juce::String& path)
{
    // A lower-cased suffix test, so "TAKE.WAV" is accepted.
    const auto lower = path.toLowerCase();
    for (const auto& extension : audioExtensions())
        if (lower.endsWith(juce::String(extension)))
            return true;
    return false;
}

juce::String Transport::audioFilePatterns()
{
    return openDialogPatterns();
}

void Transport::applySource(int source, bool quiet)
{
    if (! processor.isStandalone())
        return;
    bool announce = ! quiet;
    if (source == 1)
    {
        juce::String error;
        if (startSystemCapture(processor.systemAudio, error))
        {
            processor.source = 1;
        }
        else
        {
            // A failed start falls back to the input and suppresses the success announcement; the
            // failure is flashed only when not quiet.
            processor.source = 0;
            if (! quiet)
                bar.flash("system audio: " + error, 7.0);
            announce = false;
        }
    }
    // Any outcome other than a successful system start ends on the input with the capture stopped,
    // including a request for 0 while a capture runs.
    if (processor.source.load() != 1 || source != 1)
    {
        processor.source = 0;
        processor.systemAudio.stop();
    }

    const bool system = processor.source.load() == 1;
    bar.sourceButton.label = system ? "SYSTEM" : "INPUT";
    bar.sourceButton.accent = system;
    // The start time drives tickSystemAudio's five-second hint; 0 disables it, and clearing
    // systemHintShown lets the hint appear once again after each switch.
    systemStartedAt = system ? nowSeconds() : 0.0;
    systemHintShown = false;
    // The choice is saved as 0 or 1.
    prefs.file.setValue("source", system ? 1 : 0);
    prefs.file.saveIfNeeded();
    bar.layout();
    bar.sourceButton.repaint();
    onLayoutChange();
    if (announce)
        bar.flash(system ? "listening to everything this computer plays"
                         : "listening to the audio input",
                  3.0);
}

void Transport::togglePlayback()
{
    // Without an output device playback is refused with a flash instead of being toggled.
    if (lirn::outputMissing(processor))
    {
        bar.flash(lirn::kNoOutputDevice, 5.0);
        return;
    }
    processor.playerPlayPause();
    update();
}

void Transport::ejectFile()
{
    processor.playerEject();
    onLayoutChange();
    bar.flash("live input", 2.0);
}

void Transport::openFile()
{
    if (! processor.isStandalone())
        return;
    chooser = std::make_unique<juce::FileChooser>(
        "Open an audio file", lirn::chooserStart(juce::File::userMusicDirectory),
        audioFilePatterns());
    // The chooser is this part's, so its callback never outlives it.
    chooser->launchAsync(juce::FileBrowserComponent::openMode |
                             juce::FileBrowserComponent::canSelectFiles,
                         [this](const juce::FileChooser& fc)
                         {
                             const auto file = fc.getResult();
                             if (file.existsAsFile())
                                 loadFile(file);
                         });
}

void Transport::loadFile(const juce::File& file)
{
    if (! processor.isStandalone())
        return;
    if (processor.playerLoad(file))
    {
        bar.flash("playing " + file.getFileName(), 3.0);
        // The analyzer's reset is requested only after a successful load.
        processor.analyzer.resetRequest = true;
    }
    else
    {
        bar.flash("could not open " + file.getFileName() + ": " + processor.player.loadError, 4.0);
    }
    // Any load attempt, even a failed one, clears the nothing-playing card and redoes the layout.
    silentForAWhile = false;
    onLayoutChange();
    // Keyboard focus goes back to the window, so its keys work again after the dialog or drop.
    window.grabKeyboardFocus();
}

void Transport::seekBy(double seconds)
{
    // A relative seek from the current position; the timeline is repainted at once instead of
    // waiting for its timer.
    processor.playerSeek(processor.player.positionSeconds() + seconds);
    timeline.repaint();
}

void Transport::update()
{
    const bool loaded = processor.player.loaded.load();
    // Without an output nothing moves: the button does not claim to play.
    const bool playing = processor.player.playing.load() && ! lirn::outputMissing(processor);
    const bool visible = loaded && ! bar.hidden();
    bar.pauseButton.label = playing ? "PAUSE" : "PLAY";
    bar.pauseButton.accent = loaded && playing;
    // The buttons are shown or hidden only when their visibility actually changes.
    if (visible != bar.pauseButton.isVisible())
    {
        bar.pauseButton.setVisible(visible);
        bar.ejectButton.setVisible(visible);
    }
    if (visible != timeline.isVisible())
        timeline.setVisible(visible);
    bar.layout();
    bar.pauseButton.repaint();
}
