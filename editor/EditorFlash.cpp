// One-line messages in the bar.
#include "Editor.h"

void LirnEditor::setFlash(const juce::String& text, double seconds)
{
    flashText = text;
    // flashUntil is an absolute time on now()'s clock, so setFlash("x", 5) at now 100 is cleared
    // by the first expireFlash after 105.
    flashUntil = now() + seconds;
    repaint();
}

bool LirnEditor::expireFlash(double nowSeconds)
{
    // True only on the call that actually clears a message.
    if (flashText.isEmpty() || nowSeconds <= flashUntil)
        return false;
    flashText.clear();
    repaint();
    return true;
}

void LirnEditor::paintFlash(juce::Graphics& g, int left, int edge)
{
    // Nothing is drawn when 120 px or less remain; the text is centred in the 34 px bar, 10 px
    // short of edge.
    if (flashText.isEmpty() || edge - left <= 120)
        return;
    g.setColour(kBarText);
    g.setFont(barFont(10.5f, false));
    g.drawText(flashText, left, 0, edge - left - 10, 34, juce::Justification::centred, true);
}
