// The bar: where its buttons go, which are shown, what it paints, and its flash message.
#include "Bar.h"

#include "Clock.h"
#include "LookAndFeel.h"

#include <cmath>

namespace
{
constexpr int kNarrowBelow = 880;
// A message longer than its room still goes in the bar, cut with "...", when the room is this
// wide; in a narrower room it goes on a plate under the bar, where the whole width is free.
constexpr int kWideRoom = 240;
constexpr int kPlateHeight = 24;

juce::Font messageFont()
{
    return barFont(10.5f, false);
}

int textWidth(const juce::Font& font, const juce::String& text)
{
    return static_cast<int>(std::ceil(font.getStringWidthFloat(text)));
}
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
    updateVisibility();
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

juce::Rectangle<int> Bar::freeRoom() const
{
    // After the logo, or after the left group's last shown button, the transport's included.
    int left = 84;
    for (const auto* button : { &nextButton, &sourceButton, &pinButton, &ejectButton })
        if (button->isVisible())
            left = button->getRight() + 10;
    const int edge = layoutButton.isVisible() ? layoutButton.getX() : settingsButton.getX();
    return { left, 0, juce::jmax(0, edge - 10 - left), kHeight };
}

juce::Rectangle<int> Bar::messageArea() const
{
    if (chromeHidden || message.isEmpty())
        return {};
    const auto room = freeRoom();
    const int width = textWidth(messageFont(), message);
    if (width <= room.getWidth() || room.getWidth() >= kWideRoom)
        return room;
    const int plateWidth = juce::jmin(width + 24, window.getWidth() - 16);
    return { (window.getWidth() - plateWidth) / 2, kHeight, plateWidth, kPlateHeight };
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

    // A message matters more than the file line while it lasts: it takes the line's room.
    const auto area = messageArea();
    if (! area.isEmpty() && area.getY() == 0)
        paintMessage(g, area);
    else
        paintFileInfo(g, freeRoom());
}

void Bar::paintOver(juce::Graphics& g)
{
    const auto area = messageArea();
    if (area.isEmpty() || area.getY() == 0)
        return;
    g.setColour(kBarBg.withAlpha(0.92f));
    g.fillRoundedRectangle(area.toFloat(), 3.0f);
    paintMessage(g, area.reduced(12, 0));
}

void Bar::paintFileInfo(juce::Graphics& g, juce::Rectangle<int> room)
{
    auto& player = processor.player;
    if (! player.loaded.load())
        return;
    const auto time = mmss(player.positionSeconds()) + " / " + mmss(player.lengthSeconds());
    const auto font = messageFont();
    const int tw = textWidth(font, time);
    if (room.getWidth() < tw)
        return;

    g.setFont(font);
    g.setColour(kBarText);
    g.drawText(time, room.getRight() - tw, 0, tw, kHeight, juce::Justification::centredLeft, false);
    // The name, cut with "...", where at least a few letters of it fit.
    const int nameWidth = room.getWidth() - tw - 14;
    if (nameWidth < 40)
        return;
    g.setColour(kBarHot);
    // Written on this thread; taking the player's lock here would cost the callback blocks.
    g.drawText(player.fileName, room.getX(), 0, nameWidth, kHeight,
               juce::Justification::centredLeft, true);
}

void Bar::paintMessage(juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour(kBarText);
    g.setFont(messageFont());
    g.drawText(message, area, juce::Justification::centred, true);
}
