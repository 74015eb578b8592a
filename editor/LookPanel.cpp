/*
 * A panel for editing a title and an artist, with two text fields and a SAVE button. Return in the
 * title field moves focus to the artist field, and Return in the artist field clicks SAVE. SAVE
 * hands the trimmed texts to onDone and then dismisses the enclosing call-out box. Both fields
 * repaint the panel as their text or focus changes, so paintOverChildren can redraw their hints.
 */
#include "LookPanel.h"

#include "LookAndFeel.h"

namespace
{
constexpr int kSide = 16, kTop = 14, kBottomFree = 14, kGap = 8;
constexpr int kFieldHeight = 26, kButtonHeight = 24;
} // namespace

LookPanel::LookPanel(const juce::String& title, const juce::String& artist)
{
    const auto setUp = [this](juce::TextEditor& editor, const juce::String& text, const char* hint)
    {
        editor.setText(text, false);
        editor.setTextToShowWhenEmpty(hint, kBarText);
        editor.setFont(barFont(12.0f, false));
        // Typing replaces a title taken from the file rather than running on after it.
        editor.setSelectAllWhenFocused(true);
        // Repainting the whole panel re-runs paintOverChildren, so the hint appears or disappears
        // as the text empties or the focus leaves.
        editor.onTextChange = [this] { repaint(); };
        editor.onFocusLost = [this] { repaint(); };
        addAndMakeVisible(editor);
    };
    setUp(titleEditor, title, "track title");
    setUp(artistEditor, artist, "artist");
    titleEditor.onReturnKey = [this] { artistEditor.grabKeyboardFocus(); };
    artistEditor.onReturnKey = [this] { saveButton.triggerClick(); };
    saveButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF1C1C22));
    saveButton.setColour(juce::TextButton::textColourOffId, kBarHot);
    saveButton.onClick = [this]
    {
        // onDone is optional; the box is dismissed either way.
        if (onDone)
            onDone(titleEditor.getText().trim(), artistEditor.getText().trim());
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    };
    addAndMakeVisible(saveButton);
    setSize(300, 118);
}

void LookPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF111118));
}

void LookPanel::paintOverChildren(juce::Graphics& g)
{
    paintFieldHint(g, titleEditor);
    paintFieldHint(g, artistEditor);
}

void LookPanel::resized()
{
    // Width is 0 when the panel is no wider than both side margins.
    const int width = getWidth() > 2 * kSide ? getWidth() - 2 * kSide : 0;
    // Heights shrink in order (title, artist, button) when the panel is short.
    int room = std::max(0, getHeight() - kTop - kBottomFree);
    const auto take = [&room](int wanted)
    {
        // Each part gets what it asks for, up to what is left; for example, at height 80 room is
        // 52, so the title gets 26, the first gap 8, the artist field 18, and the second gap and
        // the button 0.
        const int h = std::min(wanted, room);
        room -= h;
        return h;
    };
    int y = kTop;
    const int titleH = take(kFieldHeight);
    const int gap1 = take(kGap);
    const int artistH = take(kFieldHeight);
    const int gap2 = take(kGap);
    const int buttonH = take(kButtonHeight);
    titleEditor.setBounds(kSide, y, width, titleH);
    y += titleH + gap1;
    artistEditor.setBounds(kSide, y, width, artistH);
    y += artistH + gap2;
    saveButton.setBounds(kSide, y, width, buttonH);
}
