#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The title and artist of films, in a call-out box from the FILM button. */
class LookPanel : public juce::Component
{
public:
    LookPanel(const juce::String& title, const juce::String& artist);

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    /** Gets the title and the artist, trimmed, when SAVE is pressed. */
    std::function<void(const juce::String&, const juce::String&)> onDone;
    juce::TextEditor titleEditor, artistEditor;
    juce::TextButton saveButton { "SAVE" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LookPanel)
};
