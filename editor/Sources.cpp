// What the stand-alone application listens to: the audio input, the system audio, or a file.
#include "Editor.h"

#include "AudioFileOpen.h"

#include <string>
#include <vector>

namespace
{
// Files the player takes, by drop and from the open dialog: whatever its formats read.
const std::vector<std::string>& audioExtensions()
{
    // Built once on first use from every format registerAudioFormats adds, lowercased, so the drop
    // check and the dialog patterns share one list.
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
        // Each extension is offered in lowercase and uppercase forms, joined with semicolons.
        patterns.add("*" + juce::String(extension));
        patterns.add("*" + juce::String(extension).toUpperCase());
    }
    return patterns.joinIntoString(";");
}

// Starts the capture of everything the computer plays; false with the reason when it cannot.
bool startSystemCapture(lirnsys::SystemAudio& capture, juce::String& error)
{
    // A capture already running counts as started and is left as it is.
    if (capture.isRunning() || capture.start())
        return true;
    error = capture.error;
    return false;
}
} // namespace

bool LirnEditor::isAudioFile(const juce::String& path)
{
    // Lowercasing the path makes the match ignore case, since the list holds lowercase extensions
    // only.
    const auto lower = path.toLowerCase();
    for (const auto& extension : audioExtensions())
        if (lower.endsWith(juce::String(extension)))
            return true;
    return false;
}

juce::String LirnEditor::audioFilePatterns()
{
    return openDialogPatterns();
}

void LirnEditor::applySource(int source, bool quiet)
{
    // Only the stand-alone application chooses a source; anywhere else this does nothing.
    if (! isStandalone())
        return;
    bool announce = ! quiet;
    // Source 1 is system audio and anything else the input; a failed start falls back to the
    // input, shows the reason unless quiet, and suppresses the usual announcement.
    if (source == 1)
    {
        juce::String error;
        if (startSystemCapture(processor.systemAudio, error))
        {
            processor.source = 1;
        }
        else
        {
            processor.source = 0;
            if (! quiet)
                setFlash("system audio: " + error, 7.0);
            announce = false;
        }
    }
    // Reached for any request but a working system capture: the source becomes input and capture
    // stops, so choosing the input also stops a capture left running.
    if (processor.source.load() != 1 || source != 1)
    {
        processor.source = 0;
        processor.systemAudio.stop();
    }

    const bool system = processor.source.load() == 1;
    sourceButton.label = system ? "SYSTEM" : "INPUT";
    sourceButton.accent = system;
    systemStartedAt = system ? now() : 0.0;
    systemHintShown = false;
    // The choice is stored in the preferences and written at once.
    prefs->file.setValue("source", system ? 1 : 0);
    prefs->file.saveIfNeeded();
    layoutBar();
    sourceButton.repaint();
    repaint();
    repaintOverlay();
    if (announce)
        setFlash(system ? "listening to everything this computer plays"
                        : "listening to the audio input",
                 3.0);
}

void LirnEditor::togglePlayback()
{
    processor.playerPlayPause();
    updateTransport();
}

void LirnEditor::ejectFile()
{
    processor.playerEject();
    resized();
    repaint();
    setFlash("live input", 2.0);
    repaintOverlay();
}

void LirnEditor::openFile()
{
    if (! isStandalone())
        return;
    // The chooser is kept in a member because the asynchronous dialog needs it alive until its
    // callback runs.
    chooser = std::make_unique<juce::FileChooser>(
        "Open an audio file", juce::File::getSpecialLocation(juce::File::userMusicDirectory),
        audioFilePatterns());
    // The editor may close while the dialog is open; the safe pointer then turns null and the
    // result is dropped. A cancelled dialog gives a file that does not exist.
    juce::Component::SafePointer<LirnEditor> safe(this);
    chooser->launchAsync(juce::FileBrowserComponent::openMode |
                             juce::FileBrowserComponent::canSelectFiles,
                         [safe](const juce::FileChooser& fc)
                         {
                             const auto file = fc.getResult();
                             if (safe != nullptr && file.existsAsFile())
                                 safe->loadFile(file);
                         });
}

void LirnEditor::loadFile(const juce::File& file)
{
    if (! isStandalone())
        return;
    if (processor.playerLoad(file))
    {
        setFlash("playing " + file.getFileName(), 3.0);
        // The analyzer is reset only when the new file loaded, so its readings start from the new
        // song.
        processor.analyzer.resetRequest = true;
    }
    else
    {
        setFlash("could not open " + file.getFileName() + ": " + processor.player.loadError, 4.0);
    }
    // Cleared whether or not the file opened.
    nothingPlaying = false;
    resized();
    repaint();
    repaintOverlay();
    grabKeyboardFocus();
}
