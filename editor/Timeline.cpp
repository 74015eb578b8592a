/*
 * Draws the file player's position bar and turns presses and drags into seeks. A 50 ms timer
 * refreshes the player and repaints while the bar is visible, so the play head, waveform and
 * length follow playback with no other trigger. The seek and the hover readout both map x onto the
 * file's length through secondsAt.
 */
#include "Timeline.h"

#include "Clock.h"
#include "LookAndFeel.h"

#include <cmath>

namespace
{
const juce::Colour kTimelineBg { 0xFF0D0D12 };
const juce::Colour kHoverBox { 0xEB0D0D12 };
// About twenty repaints a second.
constexpr int kRepaintMs = 50;
} // namespace

Timeline::Timeline(LirnProcessor& p, const lirn::Canvas& c) : processor(p), canvas(c)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    startTimer(kRepaintMs);
}

void Timeline::timerCallback()
{
    // A long file plays while it is counted; its length and waveform arrive here.
    processor.player.refresh();
    // The refresh runs even while the bar is hidden; only the repaint is skipped.
    if (isVisible())
        repaint();
}

double Timeline::secondsAt(int x, double length) const
{
    // x is divided by the width, clamped to 0..1 and scaled: at width 400, x 100 over a 200 s file
    // gives 50 s; jmax avoids a division by zero at width 0.
    return length * juce::jlimit(0.0, 1.0, x / static_cast<double>(juce::jmax(getWidth(), 1)));
}

void Timeline::seekTo(int x)
{
    auto& player = processor.player;
    const double length = player.lengthSeconds();
    // The negated comparison also rejects a NaN length.
    if (! player.loaded.load() || ! (length > 0.0))
        return;
    // The player keeps the seek 50 ms away from the end.
    processor.playerSeek(secondsAt(x, length));
    repaint();
}

void Timeline::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll(kTimelineBg);
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x0F)));
    g.fillRect(0, 0, w, 1);

    const auto& player = processor.player;
    const double length = player.lengthSeconds();
    const double fraction = length > 0.0 ? player.positionSeconds() / length : 0.0;
    // The play head is placed over the last pixel's span: width 401 at 25% gives x 100.
    const int playX = static_cast<int>(std::lround((w - 1) * fraction));

    // The overview is written on this thread, so it is read without the player's lock.
    const auto& overview = player.waveform;
    const int n = static_cast<int>(overview.size());
    const int palette = canvas.paletteIndex.load();
    // The palette index is clamped, so any stored value picks a valid palette.
    const auto played =
        paletteColour(lirn::kPalettes[juce::jlimit(0, lirn::kNumPalettes - 1, palette)].c2)
            .withAlpha(static_cast<juce::uint8>(0xF2));
    const auto ahead = juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x33));
    const float mid = h / 2.0f;
    for (int x = 0; x < w; ++x)
    {
        // Each column reads bin x * n / w: 1000 bins over 500 columns read every second bin; with
        // no overview a flat 0.35 level is drawn.
        const float level =
            n > 0 ? overview[static_cast<size_t>(juce::jlimit(0, n - 1, x * n / juce::jmax(w, 1)))]
                  : 0.35f;
        // At full level the bar leaves 5 pixels top and bottom, and it is never thinner than 2
        // pixels.
        const float half = juce::jmax(level * (h - 10) / 2.0f, 1.0f);
        g.setColour(x <= playX ? played : ahead);
        g.fillRect(static_cast<float>(x), mid - half, 1.0f, 2.0f * half);
    }

    g.setColour(juce::Colours::white);
    g.fillRect(playX, 3, 2, h - 6);

    if (hoverX < 0)
        return;
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x59)));
    g.fillRect(hoverX, 3, 1, h - 6);
    const auto text = mmss(secondsAt(hoverX, length));
    const auto font = barFont(10.0f, true);
    const int boxW = static_cast<int>(font.getStringWidthFloat(text)) + 12;
    // The readout is centred on the mouse but clamped so the box stays inside the bar.
    const int boxX = juce::jlimit(0, juce::jmax(0, w - boxW), hoverX - boxW / 2);
    const juce::Rectangle<float> box(static_cast<float>(boxX), 4.0f, static_cast<float>(boxW),
                                     static_cast<float>(h - 8));
    g.setColour(kHoverBox);
    g.fillRoundedRectangle(box, 4.0f);
    g.setColour(juce::Colours::white);
    g.setFont(font);
    g.drawText(text, box, juce::Justification::centred, false);
}

void Timeline::mouseMove(const juce::MouseEvent& e)
{
    hoverX = e.x;
    repaint();
}

void Timeline::mouseExit(const juce::MouseEvent&)
{
    hoverX = -1;
    repaint();
}

void Timeline::mouseDown(const juce::MouseEvent& e)
{
    seekTo(e.x);
}

void Timeline::mouseDrag(const juce::MouseEvent& e)
{
    seekTo(e.x);
}
