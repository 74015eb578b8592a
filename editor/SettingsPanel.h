#pragma once

#include "Canvas.h"
#include "CanvasSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

/** The SETTINGS bubble: the canvas's numeric settings, the auto-cycle period, the loudness target
    and a reset of the meters. Every change goes to the canvas at once, then to onChange. */
class SettingsPanel : public juce::Component
{
public:
    SettingsPanel(lirn::Canvas& canvas, std::function<void()> onChange);

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The auto-cycle period of a combo item id, and the item showing a period. */
    static int autoBarsForItem(int itemId);
    static int itemForAutoBars(int bars);
    /** A target's text: its name, then its loudness unless it has none. */
    static juce::String targetText(int index);

    std::array<juce::Slider, lirn::kNumCanvasSettings> sliders;
    std::array<juce::Label, lirn::kNumCanvasSettings> labels;
    juce::Label autoLabel, targetLabel;
    juce::ComboBox autoCombo, targetCombo;
    juce::TextButton resetButton { "RESET METERS" };

private:
    lirn::Canvas& canvas;
    std::function<void()> onChange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsPanel)
};
