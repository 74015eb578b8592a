// The bar: where its buttons go, which are shown, what it paints, and its flash message.
#include "Bar.h"

#include "Clock.h"
#include "LookAndFeel.h"

#include <cmath>

namespace
{
constexpr int kNarrowBelow = 880;
} // namespace

Bar::Bar(juce::Component& w, LirnProcessor& p, const lirn::Canvas& c)
    : window(w), processor(p), canvas(c)
{
    for (auto* button : { &prevButton, &nextButton, &presetButton, &layoutButton, &paletteButton,
                          &autoButton, &filmButton, &hideButton, &settingsButton, &aboutButton })
        window.addAndMakeVisible(*button);
    // Shown only while a file is loaded, in the stand-alone application or with an update.
    for (auto* button : { &pauseButton, &ejectButton, &sourceButton, &pinButton, &updateButton })
        window.addChildComponent(*button);
    updateButton.accent = true;
    updateButton.colour = juce::Colour(0xFFB8F2E6);
}

// Whether the full bar fits without two buttons overlapping: the left group from the preset
// buttons on, against the right group with UPDATE when it is due.
bool Bar::fullBarFits() const
{
    int right = window.getWidth() - 14;
    for (const auto* button : { &aboutButton, &settingsButton, &hideButton, &filmButton,
                                &autoButton, &paletteButton, &layoutButton })
        right -= button->preferredWidth();
    if (updateOffered)
        right -= updateButton.preferredWidth();

    // The left group as layout places it after the preset buttons, which end at 288.
    int x = 300, left = 288;
    if (processor.isStandalone())
        for (const auto* button : { &sourceButton, &pinButton })
        {
            left = x + button->preferredWidth();
            x = left + 8;
        }
    if (processor.player.loaded.load())
        left = x + pauseButton.preferredWidth() + 2 + ejectButton.preferredWidth();
    return left <= right;
}

void Bar::layout()
{
    int x = window.getWidth() - 14;
    for (auto* button : { &aboutButton, &updateButton, &settingsButton, &hideButton, &filmButton,
                          &autoButton, &paletteButton, &layoutButton })
    {
        if (! button->isVisible())
            continue;
        const int w = button->preferredWidth();
        x -= w;
        button->setBounds(x, 0, w, kHeight);
    }

    // 22 wide, not 26: a 26-wide "<" would reach 4 px into the preset button.
    prevButton.setBounds(84, 0, 22, kHeight);
    presetButton.setBounds(106, 0, 156, kHeight);
    nextButton.setBounds(262, 0, 26, kHeight);

    x = presetButton.isVisible() ? 300 : 84;
    for (auto* button : { &sourceButton, &pinButton })
    {
        if (! button->isVisible())
            continue;
        button->setBounds(x, 0, button->preferredWidth(), kHeight);
        x = button->getRight() + 8;
    }
    // Placed even while hidden, so they appear in the right place when a file loads.
    pauseButton.setBounds(x, 0, pauseButton.preferredWidth(), kHeight);
    ejectButton.setBounds(pauseButton.getRight() + 2, 0, ejectButton.preferredWidth(), kHeight);
}

void Bar::updateVisibility()
{
    // Narrow also when the full bar would overlap itself: the same buttons go.
    const bool narrow = window.getWidth() < kNarrowBelow || ! fullBarFits();
    const bool full = ! chromeHidden && ! narrow;
    for (auto* button : { &prevButton, &nextButton, &presetButton, &layoutButton, &paletteButton,
                          &autoButton, &filmButton, &hideButton })
        button->setVisible(full);
    settingsButton.setVisible(! chromeHidden);
    aboutButton.setVisible(! chromeHidden);
    updateButton.setVisible(full && updateOffered);
    const bool standalone = processor.isStandalone();
    sourceButton.setVisible(! chromeHidden && standalone);
    pinButton.setVisible(! chromeHidden && standalone);
}

void Bar::setUpdateOffered(bool offered)
{
    updateOffered = offered;
    updateVisibility();
    layout();
    window.repaint();
}

void Bar::colourButtons(int palette)
{
    const auto accent = paletteColour(lirn::kPalettes[palette].c2);
    for (auto* button :
         { &prevButton, &nextButton, &presetButton, &layoutButton, &paletteButton, &autoButton,
           &filmButton, &hideButton, &settingsButton, &aboutButton, &pauseButton, &ejectButton })
    {
        button->colour = accent;
        button->repaint();
    }
}

void Bar::flash(const juce::String& text, double seconds)
{
    message = text;
    messageUntil = nowSeconds() + seconds;
    window.repaint();
}

bool Bar::expireFlash(double now)
{
    if (message.isEmpty() || now <= messageUntil)
        return false;
    message.clear();
    window.repaint();
    return true;
}

void Bar::paint(juce::Graphics& g)
{
    if (chromeHidden)
        return;
    g.setColour(kBarBg);
    g.fillRect(0, 0, window.getWidth(), kHeight);

    g.setColour(kBarHot);
    g.setFont(barFont(12.5f, true));
    drawTracked(g, "LIRN", 18.0f, 21.5f, 4.0f, false);

    const int palette = canvas.paletteIndex.load();
    g.setColour(palette < 0 ? kBarHot : paletteColour(lirn::kPalettes[palette % 14].c2));
    g.fillRect(70, 15, 4, 4);

    // The flash starts after the last button of the left group, the transport's included.
    const auto& leftOf = ejectButton.isVisible()    ? ejectButton
                         : pinButton.isVisible()    ? pinButton
                         : sourceButton.isVisible() ? sourceButton
                                                    : nextButton;
    const int left = leftOf.getRight() + 10;
    const int edge = layoutButton.isVisible() ? layoutButton.getX() : settingsButton.getX();

    // The file's name and time take the flash's place, in a narrow bar too.
    if (paintFileInfo(g, edge))
        return;
    paintFlash(g, left, edge);
}

bool Bar::paintFileInfo(juce::Graphics& g, int edge)
{
    auto& player = processor.player;
    if (! player.loaded.load())
        return false;
    const auto time = mmss(player.positionSeconds()) + " / " + mmss(player.lengthSeconds());
    const auto font = barFont(10.5f, false);
    const int tw = static_cast<int>(std::ceil(font.getStringWidthFloat(time)));
    const int fileLeft = ejectButton.getRight() + 12;
    const int right = edge - 16;
    if (right - fileLeft <= tw + 54)
        return false;

    g.setFont(font);
    g.setColour(kBarHot);
    // Written on this thread; taking the player's lock here would cost the callback blocks.
    g.drawText(player.fileName, fileLeft, 0, right - fileLeft - tw - 14, kHeight,
               juce::Justification::centredLeft, true);
    g.setColour(kBarText);
    g.drawText(time, right - tw, 0, tw, kHeight, juce::Justification::centredLeft, false);
    return true;
}

void Bar::paintFlash(juce::Graphics& g, int left, int edge)
{
    if (message.isEmpty() || edge - left <= 120)
        return;
    g.setColour(kBarText);
    g.setFont(barFont(10.5f, false));
    g.drawText(message, left, 0, edge - left - 10, kHeight, juce::Justification::centred, true);
}
