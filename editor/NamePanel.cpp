#include "NamePanel.h"

#include "LookAndFeel.h"

namespace
{
constexpr int kMargin = 16;
} // namespace

NamePanel::NamePanel()
{
    setSize(260, 82);
    name.setTextToShowWhenEmpty("preset name", kBarText);
    name.setFont(barFont(12.0f, false));
    name.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xFF1C1C22));
    name.setColour(juce::TextEditor::textColourId, kBarHot);
    name.setColour(juce::TextEditor::outlineColourId, juce::Colour(0xFF2C2C34));
    name.onReturnKey = [this] { submit(); };
    addAndMakeVisible(name);

    save.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF1C1C22));
    save.setColour(juce::TextButton::textColourOffId, kBarHot);
    save.onClick = [this] { submit(); };
    addAndMakeVisible(save);
}

void NamePanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF111118));
}

void NamePanel::resized()
{
    const int inner = getWidth() > 2 * kMargin ? getWidth() - 2 * kMargin : 0;
    int y = 14;
    const int bottom = juce::jmax(y, getHeight() - 14);
    const int fieldHeight = juce::jmin(26, bottom - y);
    name.setBounds(kMargin, y, inner, fieldHeight);
    y = juce::jmin(bottom, y + fieldHeight + 8);
    save.setBounds(kMargin, y, inner, juce::jmin(24, bottom - y));
}

void NamePanel::visibilityChanged()
{
    if (isVisible())
        name.grabKeyboardFocus();
}

void NamePanel::submit()
{
    const auto text = name.getText().trim();
    if (text.isNotEmpty() && onDone)
        onDone(text);
    dismissCallOut(*this);
}

void dismissCallOut(juce::Component& panel)
{
    if (auto* box = panel.findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}
