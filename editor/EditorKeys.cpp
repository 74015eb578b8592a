// Keyboard shortcuts, tested in a fixed order; letters by the typed character.
#include "Editor.h"

void LirnEditor::showChrome(bool show)
{
    bar.setHidden(! show);
    resized();
    repaint();
    if (show)
        grabKeyboardFocus();
}

bool LirnEditor::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Shift, Ctrl or Command turn arrows into seeks; noMods also excludes Alt.
    const bool seekMods = mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown();
    const bool noMods = ! seekMods && ! mods.isAltDown();
    const int code = key.getKeyCode();
    // Letters are compared lower-cased and whatever the modifiers, so 'H' and Ctrl+h both match
    // 'h'.
    const auto typed = juce::CharacterFunctions::toLowerCase(key.getTextCharacter());
    const bool arrow = code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey;
    const bool loaded = processor.player.loaded.load();

    // Escape only ever shows the chrome, never hides it, and is consumed even when the chrome is
    // already shown.
    if (code == juce::KeyPress::escapeKey && noMods)
    {
        if (bar.hidden())
            showChrome(true);
        return true;
    }
    if (typed == 'h')
    {
        // Passing the current hidden state toggles: hidden shows, shown hides.
        showChrome(bar.hidden());
        return true;
    }
    // Plain arrows step presets; the seek branch below needs a modifier, so the two never overlap.
    if (arrow && noMods)
    {
        presets.stepPreset(code == juce::KeyPress::rightKey ? +1 : -1);
        return true;
    }
    if (typed == 'f')
    {
        films.showMenu();
        return true;
    }
    // Without a loaded file Space falls through to false, leaving the key to others.
    if (code == juce::KeyPress::spaceKey && noMods && loaded)
    {
        transport.togglePlayback();
        return true;
    }
    if (arrow && loaded && seekMods)
    {
        // Ctrl or Command seeks 30 s, Shift alone 5 s; Shift with Ctrl still seeks 30 s.
        const double step = (mods.isCtrlDown() || mods.isCommandDown()) ? 30.0 : 5.0;
        transport.seekBy(code == juce::KeyPress::rightKey ? step : -step);
        return true;
    }
    if (typed == 'o' && processor.isStandalone())
    {
        transport.openFile();
        return true;
    }
    // False lets the key propagate to the parent components.
    return false;
}
