#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class LirnEditor;

/** The file player's position bar under the editor's bar. For now it only holds its place. */
class Timeline : public juce::Component, private juce::Timer
{
public:
    explicit Timeline(LirnEditor* owner) : editor(owner)
    {
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
        startTimer(50);
    }

    LirnEditor* editor;
    int hoverX = -1;

private:
    void timerCallback() override
    {
        if (isVisible())
            repaint();
    }
};
