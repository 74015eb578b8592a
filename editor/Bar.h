#pragma once

#include "BarButton.h"
#include "Canvas.h"
#include "Processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The strip over the canvas: its buttons and where they go, the one-line flash message and the
    loaded file's name and time. The parts that own a button's action set its click, label and
    accent; the bar only places, shows and paints. */
class Bar
{
public:
    static constexpr int kHeight = lirn::kBarHeight;

    /** Adds the buttons to the window they are drawn in. */
    Bar(juce::Component& window, LirnProcessor& processor, const lirn::Canvas& canvas);

    /** Decides which buttons show (all, the narrow set, or none with the chrome hidden) and
        places them; called on resize and whenever a label changes. */
    void layout();
    void paint(juce::Graphics& g);
    /** The message's plate under the bar, when the bar has no room for it. */
    void paintOver(juce::Graphics& g);

    /** Between the left group's last shown button and the right group: the message's room, or
        the file line's while no message shows. */
    juce::Rectangle<int> freeRoom() const;
    /** Where the current message is drawn: the free room when the message fits or the room is
        wide, else a plate under the bar; empty with no message or the chrome hidden. */
    juce::Rectangle<int> messageArea() const;

    /** Shows a one-line message for some seconds. */
    void flash(const juce::String& text, double seconds);
    /** Clears an expired message; true when it did. */
    bool expireFlash(double nowSeconds);
    const juce::String& flashText() const { return message; }
    double flashEnds() const { return messageUntil; }

    void setHidden(bool hide) { chromeHidden = hide; }
    bool hidden() const { return chromeHidden; }
    /** Whether an update is on offer, so UPDATE has a place. */
    void setUpdateOffered(bool offered);
    /** The palette's accent on the twelve buttons that follow it. */
    void colourButtons(int palette);

    BarButton prevButton { "<" }, nextButton { ">" }, presetButton { "CONTROL ROOM" },
        layoutButton { "LAYOUT" }, paletteButton { "PALETTE" }, autoButton { "AUTO" },
        filmButton { "FILM" }, hideButton { "HIDE" }, settingsButton { "SETTINGS" },
        aboutButton { "?" }, pauseButton { "PAUSE" }, ejectButton { "EJECT" },
        sourceButton { "INPUT" }, pinButton { "PIN" }, updateButton { "UPDATE" };

private:
    bool fullBarFits() const;
    void updateVisibility();
    void paintMessage(juce::Graphics& g, juce::Rectangle<int> area);
    void paintFileInfo(juce::Graphics& g, juce::Rectangle<int> room);

    juce::Component& window;
    LirnProcessor& processor;
    const lirn::Canvas& canvas;
    bool chromeHidden = false;
    bool updateOffered = false;
    juce::String message;
    double messageUntil = 0.0;
};
