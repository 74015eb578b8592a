#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Asks for a user preset's name: a text field and SAVE. Return or SAVE hands a name that is
    not blank to onDone, and either closes the call-out bubble the panel sits in. */
class NamePanel : public juce::Component
{
public:
    NamePanel();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    std::function<void(const juce::String&)> onDone;
    juce::TextEditor name;
    juce::TextButton save { "SAVE" };

private:
    void submit();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NamePanel)
};

/** Closes the call-out bubble that holds a panel, if there is one. */
void dismissCallOut(juce::Component& panel);
