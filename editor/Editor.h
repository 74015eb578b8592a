#pragma once

#include "Processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The plug-in window. For now a plain panel with the live loudness and peak readings. */
class LirnEditor : public juce::AudioProcessorEditor,
                   private juce::ChangeListener,
                   private juce::Timer
{
public:
    explicit LirnEditor(LirnProcessor& processor);
    ~LirnEditor() override;

    void paint(juce::Graphics& g) override;

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override { repaint(); }
    void timerCallback() override { repaint(); }

    LirnProcessor& lirn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LirnEditor)
};
