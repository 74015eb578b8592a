/*
 * Draws a text-only bar button whose label is upper-cased and laid out one letter at a time with
 * fixed tracking, and runs its click callback when the mouse is pressed. The width measure and the
 * painting use the same font and tracking, so the room layout gives a button matches what is
 * drawn.
 */
#include "BarButton.h"

#include "LookAndFeel.h"

#include <cmath>

namespace
{
constexpr float kTracking = 1.2f;
constexpr float kFontHeight = 11.0f;
} // namespace

BarButton::BarButton(const juce::String& text) : label(text)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

int BarButton::preferredWidth() const
{
    const auto font = barFont(kFontHeight, false);
    float width = 0.0f;
    const auto upper = label.toUpperCase();
    for (auto p = upper.getCharPointer(); ! p.isEmpty();)
        width +=
            font.getStringWidthFloat(juce::String::charToString(p.getAndAdvance())) + kTracking;
    // Each letter adds its own width plus 1.2 of tracking, and 26 more gives 13 px of margin on
    // each side.
    return static_cast<int>(std::ceil(width)) + 26;
}

void BarButton::paint(juce::Graphics& g)
{
    g.setFont(barFont(kFontHeight, false));
    // Lit wins over accent, accent over hover, and hover over the plain text colour.
    const auto ink = lit ? kBarLit : (accent ? colour : (hover ? kBarHot : kBarText));
    g.setColour(ink);
    const auto text = label.toUpperCase();
    // This first call, with its last argument true, only supplies the tracked width, which centres
    // the second, drawing call.
    const float tw = drawTracked(g, text, 0.0f, 0.0f, kTracking, true);
    const float x = (static_cast<float>(getWidth()) - tw) / 2.0f;
    // The baseline sits 4 px below the middle of the button.
    drawTracked(g, text, x, static_cast<float>(getHeight()) / 2.0f + 4.0f, kTracking, false);
    if (accent)
    {
        g.setColour(ink.withAlpha(static_cast<juce::uint8>(0xE6)));
        // Accented buttons get a 1 px underline, 8 px above the bottom edge and exactly as wide as
        // the label.
        g.fillRect(x, static_cast<float>(getHeight() - 8), tw, 1.0f);
    }
}

void BarButton::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void BarButton::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

// Acts on the press, not the release, and does nothing when no callback is set.
void BarButton::mouseDown(const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
