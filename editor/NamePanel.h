#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Asks for a user preset's name: a text field, SAVE and a line that says why a name is refused
    or that it replaces a preset. Return or SAVE hands a name to onDone and closes the call-out
    bubble the panel sits in; a blank name only closes it. A name the folder already holds is
    handed on only when Return or SAVE comes again for the same name. */
class NamePanel : public juce::Component
{
public:
    explicit NamePanel(juce::File presetFolder);

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    std::function<void(const juce::String&)> onDone;
    juce::TextEditor name;
    juce::TextButton save { "SAVE" };
    juce::Label message;

private:
    void submit();

    juce::File folder;
    /** The name whose replacement the panel has announced; empty when none. */
    juce::String announced;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NamePanel)
};

/** Closes the call-out bubble that holds a panel, if there is one. */
void dismissCallOut(juce::Component& panel);
