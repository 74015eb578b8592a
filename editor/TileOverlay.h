#pragma once

#include "Bar.h"
#include "Canvas.h"
#include "PresetControl.h"
#include "Processor.h"
#include "Transport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The transparent layer over the canvas: finds the tile under the mouse, passes clicks on a
    content's clickable regions to the canvas, opens the tile menu, toggles the chrome on a
    double-click, and paints what the GL picture lacks: the hovered tile's name, the hint while
    the chrome is hidden, the drop target and the card shown while nothing plays. */
class TileOverlay : public juce::Component, private juce::Timer
{
public:
    /** `showChrome` shows (true) or hides the bar and the overlays. */
    TileOverlay(LirnProcessor& processor, lirn::Canvas& canvas, const Bar& bar,
                Transport& transport, PresetControl& presets, std::function<void(bool)> showChrome);

    /** The tile under a point, or -1; its rectangle goes to `area` when given. */
    int tileAt(juce::Point<float> point, juce::Rectangle<float>* area = nullptr) const;
    /** Where the canvas area starts: under the bar (and the timeline while a file is loaded),
        or 0 with the chrome hidden. */
    int canvasTop() const;
    /** Shows or clears the drop target while files are dragged over the window. */
    void setDropTarget(bool shown);
    /** The nothing-playing card's rectangle. */
    juce::Rectangle<int> cardArea() const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    int hover = -1;
    double lastMove = 0.0;
    /** A plain press's tile menu waits out the double-click time, so that a double-click hides
        the chrome instead of opening a menu; -1 when none waits. */
    int pendingMenuTile = -1;
    juce::Point<int> pendingMenuAt;
    bool dropTarget = false;

private:
    void timerCallback() override;
    void cancelPendingMenu();
    /** Passes a press on a content's clickable region to the canvas; true when one took it. */
    bool clickRegion(int tile, juce::Point<float> point);
    void paintHint(juce::Graphics& g);
    void paintDropTarget(juce::Graphics& g);
    void paintCard(juce::Graphics& g);
    void paintHoverLabel(juce::Graphics& g);

    LirnProcessor& processor;
    lirn::Canvas& canvas;
    const Bar& bar;
    Transport& transport;
    PresetControl& presets;
    std::function<void(bool)> onShowChrome;
};
