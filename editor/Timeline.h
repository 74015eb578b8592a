#pragma once

#include "Canvas.h"
#include "Processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The file player's position bar under the editor's bar: the file's waveform, played part in
    the accent colour, a play head, the time under the mouse; a press or drag seeks. */
class Timeline : public juce::Component, private juce::Timer
{
public:
    static constexpr int kHeight = 30;

    Timeline(LirnProcessor& processor, const lirn::Canvas& canvas);

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

    /** The file time at x over a file of `length` seconds, clamped to the bar. */
    double secondsAt(int x, double length) const;
    /** Seeks to the time at x; nothing without a file. */
    void seekTo(int x);

    int hoverX = -1;

private:
    void timerCallback() override;

    LirnProcessor& processor;
    const lirn::Canvas& canvas;
};
