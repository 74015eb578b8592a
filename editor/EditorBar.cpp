// The bar: where its buttons go, which are shown, and what it paints.
#include "Editor.h"

#include "Palettes.h"

#include <cmath>

namespace
{
constexpr int kBarHeight = 34;
constexpr int kNarrowBelow = 880;

// Whether the full bar fits without two buttons overlapping: the left group from the preset
// buttons on, against the right group with UPDATE when it is due.
bool fullBarFits(const LirnEditor& e)
{
    int right = e.getWidth() - 14;
    for (const auto* button : { &e.aboutButton, &e.settingsButton, &e.hideButton, &e.filmButton,
                                &e.autoButton, &e.paletteButton, &e.layoutButton })
        right -= button->preferredWidth();
    if (e.updateAvailable)
        right -= e.updateButton.preferredWidth();

    // The left group as layoutBar places it after the preset buttons, which end at 288.
    int x = 300, left = 288;
    if (e.isStandalone())
        for (const auto* button : { &e.sourceButton, &e.pinButton })
        {
            left = x + button->preferredWidth();
            x = left + 8;
        }
    if (e.processor.player.loaded.load())
        left = x + e.pauseButton.preferredWidth() + 2 + e.ejectButton.preferredWidth();
    return left <= right;
}
} // namespace

juce::String mmss(double seconds)
{
    const auto s = static_cast<juce::int64>(std::max(seconds, 0.0));
    return juce::String(s / 60) + ":" + juce::String(s % 60).paddedLeft('0', 2);
}

void LirnEditor::layoutBar()
{
    int x = getWidth() - 14;
    for (auto* button : { &aboutButton, &updateButton, &settingsButton, &hideButton, &filmButton,
                          &autoButton, &paletteButton, &layoutButton })
    {
        if (! button->isVisible())
            continue;
        const int w = button->preferredWidth();
        x -= w;
        button->setBounds(x, 0, w, kBarHeight);
    }

    // 22 wide, not 26: a 26-wide "<" would reach 4 px into the preset button.
    prevButton.setBounds(84, 0, 22, kBarHeight);
    presetButton.setBounds(106, 0, 156, kBarHeight);
    nextButton.setBounds(262, 0, 26, kBarHeight);

    x = presetButton.isVisible() ? 300 : 84;
    for (auto* button : { &sourceButton, &pinButton })
    {
        if (! button->isVisible())
            continue;
        button->setBounds(x, 0, button->preferredWidth(), kBarHeight);
        x = button->getRight() + 8;
    }
    // Placed even while hidden, so they appear in the right place when a file loads.
    pauseButton.setBounds(x, 0, pauseButton.preferredWidth(), kBarHeight);
    ejectButton.setBounds(pauseButton.getRight() + 2, 0, ejectButton.preferredWidth(), kBarHeight);
}

void LirnEditor::setButtonVisibility()
{
    // Narrow also when the full bar would overlap itself: the same buttons go.
    const bool narrow = getWidth() < kNarrowBelow || ! fullBarFits(*this);
    const bool full = ! chromeHidden && ! narrow;
    for (auto* button : { &prevButton, &nextButton, &presetButton, &layoutButton, &paletteButton,
                          &autoButton, &filmButton, &hideButton })
        button->setVisible(full);
    settingsButton.setVisible(! chromeHidden);
    aboutButton.setVisible(! chromeHidden);
    updateButton.setVisible(full && updateAvailable);
    sourceButton.setVisible(! chromeHidden && isStandalone());
    pinButton.setVisible(! chromeHidden && isStandalone());
}

void LirnEditor::updateTransport()
{
    const bool loaded = processor.player.loaded.load();
    const bool playing = processor.player.playing.load();
    const bool visible = loaded && ! chromeHidden;
    pauseButton.label = playing ? "PAUSE" : "PLAY";
    pauseButton.accent = loaded && playing;
    if (visible != pauseButton.isVisible())
    {
        pauseButton.setVisible(visible);
        ejectButton.setVisible(visible);
    }
    if (visible != timeline.isVisible())
        timeline.setVisible(visible);
    layoutBar();
    pauseButton.repaint();
}

void LirnEditor::resized()
{
    overlay.setBounds(getLocalBounds());
    layoutBar();
    setButtonVisibility();
    updateTransport();
    timeline.setBounds(0, kBarHeight, getWidth(), 30);

    canvas.topInset = chromeHidden ? 0 : (processor.player.loaded.load() ? 64 : kBarHeight);
    canvas.chromeHidden = chromeHidden;

    if (maxSize.width > 0 && maxSize.height > 0)
        guardSize();

    // The size travels with the plug-in state.
    const int w = getWidth(), h = getHeight();
    if (w >= 520 && w <= maxSize.width && h >= 320 && h <= maxSize.height)
    {
        const juce::ScopedLock sl(processor.stateLock);
        processor.state.setProperty("w", w, nullptr);
        processor.state.setProperty("h", h, nullptr);
    }
}

juce::Colour LirnEditor::toColour(const lirn::RGB& c)
{
    const auto byte = [](float v)
    { return static_cast<juce::uint8>(std::lround(juce::jlimit(0.0f, 1.0f, v) * 255.0f)); };
    return juce::Colour(byte(c.r), byte(c.g), byte(c.b));
}

void LirnEditor::paint(juce::Graphics& g)
{
    if (chromeHidden)
        return;
    g.setColour(kBarBg);
    g.fillRect(0, 0, getWidth(), kBarHeight);

    g.setColour(kBarHot);
    g.setFont(barFont(12.5f, true));
    drawTracked(g, "LIRN", 18.0f, 21.5f, 4.0f, false);

    const int palette = canvas.paletteIndex.load();
    g.setColour(palette < 0 ? kBarHot : toColour(lirn::kPalettes[palette % 14].c2));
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

bool LirnEditor::paintFileInfo(juce::Graphics& g, int edge)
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
    g.drawText(player.fileName, fileLeft, 0, right - fileLeft - tw - 14, kBarHeight,
               juce::Justification::centredLeft, true);
    g.setColour(kBarText);
    g.drawText(time, right - tw, 0, tw, kBarHeight, juce::Justification::centredLeft, false);
    return true;
}
