#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A text-only button of the editor's bar: upper-case tracked label, acting on the press. */
class BarButton : public juce::Component
{
public:
    explicit BarButton(const juce::String& label);

    /** The label's tracked width plus a margin on either side. */
    int preferredWidth() const;

    void paint(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;

    juce::String label;
    std::function<void()> onClick;
    bool accent = false;
    bool lit = false;
    juce::Colour colour { 0xFFDCD0FF };
    bool hover = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BarButton)
};
