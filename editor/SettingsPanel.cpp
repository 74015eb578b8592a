/*
 * Builds a panel whose controls are bound straight to a shared canvas: one slider per entry of the
 * canvas settings table, a combo for the auto-cycle period, one for the loudness target, and a
 * reset button. Each control takes its starting value from the canvas and writes back into it from
 * its callback before calling onChange. The reset button only raises the canvas's reset request.
 * resized stacks the rows top to bottom in fixed heights.
 */
#include "SettingsPanel.h"

#include "LookAndFeel.h"
#include "MeterBase.h"

namespace
{
constexpr int kSide = 18;
constexpr int kAutoItems = 5;
const char* const kAutoTexts[kAutoItems] = { "off", "every 2 bars", "every 4 bars", "every 8 bars",
                                             "every 16 bars" };
constexpr int kAutoItemBars[kAutoItems] = { 0, 2, 4, 8, 16 };
const juce::Colour kControlBg { 0xFF1C1C22 };

void styleLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(barFont(10.5f, false));
    label.setColour(juce::Label::textColourId, kBarText);
    label.setBorderSize({});
}

// Cuts up to height pixels off the top of what is left; less when less is left.
juce::Rectangle<int> take(juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop(juce::jmin(height, area.getHeight()));
}
} // namespace

SettingsPanel::SettingsPanel(lirn::Canvas& c, std::function<void()> changed)
    : canvas(c), onChange(std::move(changed))
{
    for (size_t i = 0; i < sliders.size(); ++i)
    {
        const auto& setting = lirn::kCanvasSettings[i];
        auto& slider = sliders[i];
        slider.setSliderStyle(juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        // The range comes from the same table entry whose field the callback writes, so slider i
        // always edits setting i, in steps of 0.01.
        slider.setRange(setting.minimum, setting.maximum, 0.01);
        // Set without notification, so building the panel neither writes the canvas nor calls
        // onChange.
        slider.setValue((canvas.*setting.field).load(), juce::dontSendNotification);
        slider.setColour(juce::Slider::trackColourId, juce::Colour(0xFF3A3A44));
        slider.setColour(juce::Slider::backgroundColourId, kControlBg);
        slider.setColour(juce::Slider::thumbColourId, kBarHot);
        slider.onValueChange = [this, i]
        {
            (canvas.*lirn::kCanvasSettings[i].field) = static_cast<float>(sliders[i].getValue());
            onChange();
        };
        styleLabel(labels[i], setting.label);
        addAndMakeVisible(labels[i]);
        addAndMakeVisible(slider);
    }

    styleLabel(autoLabel, "AUTO CYCLE VISUALS");
    for (int i = 0; i < kAutoItems; ++i)
        autoCombo.addItem(kAutoTexts[i], i + 1);
    autoCombo.setSelectedId(itemForAutoBars(canvas.autoBars.load()), juce::dontSendNotification);
    autoCombo.onChange = [this]
    {
        canvas.autoBars = autoBarsForItem(autoCombo.getSelectedId());
        onChange();
    };

    styleLabel(targetLabel, "LOUDNESS TARGET");
    // Item ids are the target index plus one, since a combo id of 0 means no selection; the
    // callback takes the one back off.
    for (int i = 0; i < lirn::kNumTargets; ++i)
        targetCombo.addItem(targetText(i), i + 1);
    targetCombo.setSelectedId(canvas.targetIndex.load() + 1, juce::dontSendNotification);
    targetCombo.onChange = [this]
    {
        canvas.targetIndex = targetCombo.getSelectedId() - 1;
        onChange();
    };

    for (auto* combo : { &autoCombo, &targetCombo })
    {
        combo->setColour(juce::ComboBox::backgroundColourId, kControlBg);
        combo->setColour(juce::ComboBox::outlineColourId, juce::Colour(0xFF2C2C34));
        combo->setColour(juce::ComboBox::textColourId, kBarHot);
    }
    for (auto* child : std::initializer_list<juce::Component*> { &autoLabel, &autoCombo,
                                                                 &targetLabel, &targetCombo })
        addAndMakeVisible(child);

    resetButton.setColour(juce::TextButton::buttonColourId, kControlBg);
    resetButton.setColour(juce::TextButton::textColourOffId, kBarHot);
    // Starts the running maxima, integration and counters again; nothing to store.
    resetButton.onClick = [this] { canvas.meterResetRequest = true; };
    addAndMakeVisible(resetButton);

    setSize(300, 396);
}

int SettingsPanel::autoBarsForItem(int itemId)
{
    // Ids run 1 to 5; the id less one, clamped to 0..4, picks the period, so id 3 gives 4 bars, id
    // 0 gives off and id 9 gives 16 bars.
    return kAutoItemBars[juce::jlimit(0, kAutoItems - 1, itemId - 1)];
}

int SettingsPanel::itemForAutoBars(int bars)
{
    // The search starts past off, and any period not in the table falls back to item 1, off; 8
    // bars matches at index 3 and gives item 4.
    for (int i = 1; i < kAutoItems; ++i)
        if (kAutoItemBars[i] == bars)
            return i + 1;
    return 1;
}

juce::String SettingsPanel::targetText(int index)
{
    const auto& target = lirn::targetAt(index);
    // A loudness of exactly zero marks a target shown by name alone; otherwise the rounded
    // loudness follows after two spaces, as in "-14 LUFS".
    if (target.lufs == 0.0f)
        return target.name;
    return juce::String(target.name) + "  " + juce::String(juce::roundToInt(target.lufs)) + " LUFS";
}

void SettingsPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF111118));
}

void SettingsPanel::resized()
{
    // Narrower than both side margins, the content width is zero rather than negative; the 28 is
    // the 14-pixel top margin and the same again at the bottom.
    const int inner = getWidth() > 2 * kSide ? getWidth() - 2 * kSide : 0;
    auto area = juce::Rectangle<int>(kSide, 14, inner, juce::jmax(0, getHeight() - 28));
    for (size_t i = 0; i < sliders.size(); ++i)
    {
        // Each slider row is 44 pixels: a 16-pixel label, a 2-pixel gap and a 24-pixel slider,
        // with 2 left empty; take shrinks rows when the panel is too short.
        auto row = take(area, 44);
        labels[i].setBounds(take(row, 16));
        take(row, 2);
        sliders[i].setBounds(take(row, 24));
    }
    const std::pair<juce::Label*, juce::ComboBox*> comboRows[] = { { &autoLabel, &autoCombo },
                                                                   { &targetLabel, &targetCombo } };
    for (const auto& [label, combo] : comboRows)
    {
        // Combo rows are 62 pixels: label 16, gap 6, combo 26, with 14 spare below.
        auto row = take(area, 62);
        label->setBounds(take(row, 16));
        take(row, 6);
        combo->setBounds(take(row, 26));
    }
    take(area, 10);
    resetButton.setBounds(take(area, 28));
}
