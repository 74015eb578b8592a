/*
 * Asks for a preset name and checks it before handing it on. Return and SAVE both go through
 * submit. submit refuses names that lirn::presetNameRefusal rejects and looks up the name's file
 * in the folder with lirn::presetFileOf. `announced` holds the name whose replacement was last
 * warned about, and any text change clears it. The field takes focus whenever the panel becomes
 * visible.
 */
#include "NamePanel.h"

#include "LookAndFeel.h"
#include "UserPresets.h"

namespace
{
constexpr int kMargin = 16;
} // namespace

NamePanel::NamePanel(juce::File presetFolder) : folder(std::move(presetFolder))
{
    setSize(280, 124);
    name.setTextToShowWhenEmpty("a name for this preset, then Return", kBarText);
    name.setFont(barFont(12.0f, false));
    name.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xFF1C1C22));
    name.setColour(juce::TextEditor::textColourId, kBarHot);
    name.setColour(juce::TextEditor::outlineColourId, juce::Colour(0xFF2C2C34));
    name.onReturnKey = [this] { submit(); };
    // Another name is another question: the announcement no longer holds.
    name.onTextChange = [this]
    {
        // Clearing it means any edit, even one back to the same name, needs the confirming second
        // Return again.
        announced = {};
        message.setText({}, juce::dontSendNotification);
        repaint();
    };
    addAndMakeVisible(name);

    save.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF1C1C22));
    save.setColour(juce::TextButton::textColourOffId, kBarHot);
    save.onClick = [this] { submit(); };
    addAndMakeVisible(save);

    message.setFont(barFont(11.0f, false));
    message.setColour(juce::Label::textColourId, kBarHot);
    // A scale of 1 keeps the label from squeezing its letters to fit.
    message.setMinimumHorizontalScale(1.0f);
    message.setJustificationType(juce::Justification::topLeft);
    addAndMakeVisible(message);
}

void NamePanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF111118));
}

void NamePanel::paintOverChildren(juce::Graphics& g)
{
    paintFieldHint(g, name);
}

void NamePanel::resized()
{
    const int inner = getWidth() > 2 * kMargin ? getWidth() - 2 * kMargin : 0;
    int y = 14;
    // bottom is never above y, and each step below is clamped to it, so no height is negative; for
    // example, at height 40 bottom is 26, the field gets 12, and the button and message get 0.
    const int bottom = juce::jmax(y, getHeight() - 14);
    const int fieldHeight = juce::jmin(26, bottom - y);
    name.setBounds(kMargin, y, inner, fieldHeight);
    y = juce::jmin(bottom, y + fieldHeight + 8);
    const int saveHeight = juce::jmin(24, bottom - y);
    save.setBounds(kMargin, y, inner, saveHeight);
    y = juce::jmin(bottom, y + saveHeight + 4);
    // The message box is 4 px wider than the field on each side.
    message.setBounds(kMargin - 4, y, inner + 8, bottom - y);
}

void NamePanel::visibilityChanged()
{
    // Focusing on show lets typing go straight into the field.
    if (isVisible())
        name.grabKeyboardFocus();
}

void NamePanel::submit()
{
    const auto text = name.getText().trim();
    // A blank name skips onDone and falls through to closing the bubble.
    if (text.isNotEmpty())
    {
        if (const auto refused = lirn::presetNameRefusal(text); refused.isNotEmpty())
        {
            message.setText(refused, juce::dontSendNotification);
            return;
        }
        const auto file = lirn::presetFileOf(folder, text);
        // Only the second submit of the same name, with no edit in between, gets past this check.
        if (file.exists() && announced != text)
        {
            announced = text;
            message.setText("replaces the preset " + file.getFileNameWithoutExtension() +
                                ": Return again to replace",
                            juce::dontSendNotification);
            return;
        }
        if (onDone)
            onDone(text);
    }
    // Reached after onDone or for a blank name; refusals and warnings return earlier and leave the
    // bubble open.
    dismissCallOut(*this);
}

void dismissCallOut(juce::Component& panel)
{
    if (auto* box = panel.findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}
