#pragma once

#include "Bar.h"
#include "Canvas.h"
#include "FilmControl.h"
#include "LookAndFeel.h"
#include "Prefs.h"
#include "PresetControl.h"
#include "Processor.h"
#include "TileOverlay.h"
#include "Transport.h"
#include "UpdateNotifier.h"
#include "WindowControl.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

/** The plug-in's window: the OpenGL canvas, the tile overlay and the bar on top. It composes
    the parts that own each concern, lays them out, routes keys and drops to them and ticks
    them; the parts are public so that tests reach them through their interfaces. */
class LirnEditor : public juce::AudioProcessorEditor,
                   public juce::FileDragAndDropTarget,
                   public juce::ChangeListener,
                   public juce::Timer
{
public:
    explicit LirnEditor(LirnProcessor& processor);
    ~LirnEditor() override;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    /** Shows or hides the bar and the overlays; showing takes the keyboard focus. */
    void showChrome(bool show);
    void showSettings();
    void showAbout();

    LirnProcessor& processor;
    juce::SharedResourcePointer<LirnPrefs> prefs;
    lirn::Canvas canvas;
    LirnLookAndFeel lookAndFeel;
    juce::OpenGLContext glContext;
    Bar bar { *this, processor, canvas };
    PresetControl presets { *this, processor,   canvas,
                            bar,   lookAndFeel, [this] { overlay.repaint(); } };
    Transport transport { *this, processor, canvas, *prefs, bar, [this] { relayout(); } };
    FilmControl films { *this, glContext, processor, canvas, *prefs, bar, lookAndFeel };
    UpdateNotifier updates { bar, *prefs, lookAndFeel };
    WindowControl window { *this, processor, *prefs, bar };
    TileOverlay overlay { processor, canvas,  bar,
                          transport, presets, [this](bool show) { showChrome(show); } };

private:
    /** After a file comes or goes: the layout, the window and the overlay afresh. */
    void relayout();

    int tickCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LirnEditor)
};
