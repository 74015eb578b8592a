#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class LirnEditor;

/** The transparent layer over the canvas. For now it only holds its place in the child order;
    until it handles the mouse itself, clicks pass through to the editor. */
class TileOverlay : public juce::Component
{
public:
    explicit TileOverlay(LirnEditor* owner) : editor(owner)
    {
        setInterceptsMouseClicks(false, false);
    }

    int hover = -1;
    double lastMove = 0.0;
    LirnEditor* editor;
};
