#pragma once

#include "Bar.h"
#include "Prefs.h"
#include "Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The window around the editor: its opening size, the guard that keeps it on its display, the
    pinned mode and the stand-alone title bar. */
class WindowControl
{
public:
    /** A width and a height in logical pixels. */
    struct Extent
    {
        int width = 0, height = 0;
    };

    WindowControl(juce::AudioProcessorEditor& editor, LirnProcessor& processor, LirnPrefs& prefs,
                  Bar& bar);

    /** The largest user-area width and height over all displays, or 3840 by 2160. */
    static Extent displaysMaxSize();

    /** Gives the editor its stored size, or the default, within the displays. */
    void open();
    /** After a resize: keeps the window within its display and stores its size in the state. */
    void resized();
    /** Every tick: sets up the stand-alone window once shown, keeps the keyboard focus and
        follows the displays. */
    void tick();

    void setPinned(bool pin, bool quiet);
    bool pinned() const { return isPinned; }

private:
    /** Once shown in the stand-alone window: title-bar buttons and the stored pinned mode. */
    void setUpWindow();
    /** Shrinks a window that outgrew its display, a bounded number of times. */
    void guardSize();
    /** Takes the keyboard focus once shown, and back whenever the window has it and nothing in
        it holds it: after a panel, menu or bubble closes, or the title bar took a click. */
    void keepFocus();
    juce::DocumentWindow* documentWindow() const;

    juce::AudioProcessorEditor& editor;
    LirnProcessor& processor;
    LirnPrefs& prefs;
    Bar& bar;
    Extent maxSize;
    int guardCount = 0;
    double guardWindowStart = 0.0;
    int tickCount = 0;
    bool isPinned = false;
    juce::Rectangle<int> savedWindowBounds;
    bool windowSetUp = false;
    bool focusTaken = false;
};
