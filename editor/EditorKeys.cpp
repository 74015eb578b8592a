// Keyboard shortcuts, tested in a fixed order; letters by the typed character.
#include "Editor.h"

void LirnEditor::showChrome(bool show)
{
    chromeHidden = ! show;
    resized();
    repaint();
    if (show)
        grabKeyboardFocus();
}

bool LirnEditor::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool seekMods = mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown();
    const bool noMods = ! seekMods && ! mods.isAltDown();
    const int code = key.getKeyCode();
    const auto typed = juce::CharacterFunctions::toLowerCase(key.getTextCharacter());
    const bool arrow = code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey;
    const bool loaded = processor.player.loaded.load();

    if (code == juce::KeyPress::escapeKey && noMods)
    {
        if (chromeHidden)
            showChrome(true);
        return true;
    }
    if (typed == 'h')
    {
        showChrome(chromeHidden);
        return true;
    }
    if (arrow && noMods)
    {
        stepPreset(code == juce::KeyPress::rightKey ? +1 : -1);
        return true;
    }
    if (typed == 'f')
    {
        showFilmMenu();
        return true;
    }
    if (code == juce::KeyPress::spaceKey && noMods && loaded)
    {
        togglePlayback();
        return true;
    }
    if (arrow && loaded && seekMods)
    {
        const double step = (mods.isCtrlDown() || mods.isCommandDown()) ? 30.0 : 5.0;
        const double direction = code == juce::KeyPress::rightKey ? 1.0 : -1.0;
        processor.playerSeek(processor.player.positionSeconds() + direction * step);
        timeline.repaint();
        return true;
    }
    if (typed == 'o' && isStandalone())
    {
        openFile();
        return true;
    }
    return false;
}
