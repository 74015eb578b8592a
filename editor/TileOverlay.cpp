/*
 * Sits over the GL canvas as a transparent component that maps mouse positions to tiles through
 * the current layout, placed below canvasTop. A press is tried in order against the hint box, the
 * nothing-playing card, the canvas's published clickable regions and finally the tile menu. A
 * plain press only arms a timer for the double-click timeout, so a double-click can cancel it and
 * toggle the chrome instead. Painting shows exactly one of the hidden-chrome hint, the drop
 * target, or the card and hover label, in that priority.
 */
#include "TileOverlay.h"

#include "Clock.h"
#include "LookAndFeel.h"

namespace
{
// The card is centred horizontally and its top sits kCardBottom above the window's bottom, so with
// a height of 78 its lower edge stays 34 pixels clear of the edge.
constexpr int kCardWidth = 420, kCardHeight = 78, kCardBottom = 112;
// The hint fades this long after the mouse last moved while the chrome is hidden.
constexpr double kHintSeconds = 2.6;
// Translucent black behind the hint and the hover label; the top byte is the alpha.
const juce::Colour kShade { 0x8C000000 };

// Letter-spaced text centred on x, baseline y, in the current font.
void drawTrackedCentred(juce::Graphics& g, const juce::String& text, float x, float y,
                        float tracking)
{
    // The first call is used only for its returned width; the second starts half that width left
    // of x, so the text centres on x.
    const float w = drawTracked(g, text, 0.0f, 0.0f, tracking, true);
    drawTracked(g, text, x - w / 2.0f, y, tracking, false);
}

juce::Rectangle<int> hintBox(int width)
{
    // An 84 by 26 box, 12 pixels from the top and right edges: at width 1000 it spans x 904 to
    // 988.
    return { width - 96, 12, 84, 26 };
}
} // namespace

TileOverlay::TileOverlay(LirnProcessor& p, lirn::Canvas& c, const Bar& b, Transport& t,
                         PresetControl& pc, std::function<void(bool)> showChrome)
    : processor(p), canvas(c), bar(b), transport(t), presets(pc),
      onShowChrome(std::move(showChrome))
{
}

void TileOverlay::setDropTarget(bool shown)
{
    // The drop target takes precedence over the card and the hover label in paint, but not over
    // the hint while the chrome is hidden.
    dropTarget = shown;
    repaint();
}

int TileOverlay::canvasTop() const
{
    // The timeline's height is added only while a file is loaded, the same condition, with the bar
    // shown, under which the transport makes the timeline visible.
    if (bar.hidden())
        return 0;
    return processor.player.loaded.load() ? Bar::kHeight + Timeline::kHeight : Bar::kHeight;
}

int TileOverlay::tileAt(juce::Point<float> point, juce::Rectangle<float>* area) const
{
    const auto& layout = lirn::kLayouts[lirn::clampLayoutIndex(canvas.layoutIndex.load())];
    const auto top = static_cast<float>(canvasTop());
    const auto w = static_cast<float>(getWidth());
    // Tiles are placed over the window's full width and the height left below canvasTop.
    const auto h = static_cast<float>(getHeight()) - top;
    for (int i = 0; i < layout.count; ++i)
    {
        const auto r = lirn::placeTile(layout, i, 0.0f, top, w, h);
        // Half-open test: a point on a shared edge belongs to the tile whose left or top edge it
        // is, so neighbouring tiles never both claim it.
        if (point.x >= r.x && point.x < r.x + r.w && point.y >= r.y && point.y < r.y + r.h)
        {
            if (area != nullptr)
                *area = { r.x, r.y, r.w, r.h };
            return i;
        }
    }
    // Also returned for points above the canvas; callers treat any negative result as no tile.
    return -1;
}

juce::Rectangle<int> TileOverlay::cardArea() const
{
    const int w = getWidth(), h = getHeight();
    return { (w - kCardWidth) / 2, h - kCardBottom, kCardWidth, kCardHeight };
}

void TileOverlay::mouseMove(const juce::MouseEvent& e)
{
    // The time of the last move decides in paintHint whether the hint is still within
    // kHintSeconds.
    lastMove = nowSeconds();
    const int t = tileAt(e.position);
    // While the chrome is hidden every move repaints, so the hint can appear.
    if (t != hover || bar.hidden())
    {
        hover = t;
        repaint();
    }
}

void TileOverlay::mouseExit(const juce::MouseEvent&)
{
    // Leaving from an empty area repaints nothing.
    if (hover == -1)
        return;
    hover = -1;
    repaint();
}

bool TileOverlay::clickRegion(int tile, juce::Point<float> point)
{
    std::vector<lirn::Hit> hits;
    {
        // The hit list is copied under the canvas lock and tested afterwards, so the lock is not
        // held while canvas.click runs.
        const juce::ScopedLock sl(canvas.lock);
        hits = canvas.publishedHits;
    }
    // The published hits are in a space renderScale times the window's: with scale 2, a press at
    // (100, 40) is tested at (200, 80).
    const auto s = static_cast<float>(canvas.renderScale.load());
    const float px = point.x * s, py = point.y * s;
    for (const auto& hit : hits)
        if (hit.tile == tile && px >= hit.x && px <= hit.x + hit.w && py >= hit.y &&
            py <= hit.y + hit.h)
        {
            // The first matching region in the published order takes the press.
            canvas.click(tile, hit.action);
            return true;
        }
    return false;
}

void TileOverlay::mouseDown(const juce::MouseEvent& e)
{
    const auto p = e.position;
    // Any new press drops a menu still waiting from an earlier one.
    cancelPendingMenu();
    // With the chrome hidden the tiles take presses as they do under the bar.
    if (bar.hidden() && hintBox(getWidth()).toFloat().contains(p))
    {
        onShowChrome(true);
        return;
    }
    // Presses above the canvas, over the bar and the timeline, are not handled here.
    if (p.y < static_cast<float>(canvasTop()))
        return;
    // The card acts as an open button only while nothingPlaying is true, the same test paint uses
    // to draw it.
    if (transport.nothingPlaying() && cardArea().toFloat().contains(p))
    {
        transport.openFile();
        return;
    }
    const int t = tileAt(p);
    if (t < 0)
        return;
    // A right or control press always opens the menu, even over a clickable region.
    const bool menuPress = e.mods.isPopupMenu() || e.mods.isCtrlDown();
    if (! menuPress && clickRegion(t, p))
        return;
    // Tiles past the preset's tile list get no menu, and the second press of a double-click arms
    // none, leaving mouseDoubleClick to toggle the chrome.
    if (t >= static_cast<int>(presets.tiles().size()) || e.getNumberOfClicks() > 1)
        return;
    // The menu is placed in screen coordinates, so the point is converted before it is stored.
    const auto at = localPointToGlobal(p.roundToInt());
    if (menuPress)
    {
        presets.showTileMenu(t, at);
        return;
    }
    pendingMenuTile = t;
    pendingMenuAt = at;
    // If a second press comes within the timeout, mouseDown or mouseDoubleClick cancels the wait;
    // otherwise timerCallback opens the menu.
    startTimer(juce::MouseEvent::getDoubleClickTimeout());
}

void TileOverlay::timerCallback()
{
    // The tile is read before cancelPendingMenu resets it to -1; the size check covers a tile list
    // that shrank while the menu waited.
    const int t = pendingMenuTile;
    cancelPendingMenu();
    if (t >= 0 && t < static_cast<int>(presets.tiles().size()))
        presets.showTileMenu(t, pendingMenuAt);
}

void TileOverlay::cancelPendingMenu()
{
    // Stopping the timer here makes each armed wait fire at most once.
    stopTimer();
    pendingMenuTile = -1;
}

void TileOverlay::mouseDoubleClick(const juce::MouseEvent& e)
{
    cancelPendingMenu();
    // With the chrome hidden a double-click anywhere shows it; with it shown, only a double-click
    // on the canvas hides it, not one on the bar or the timeline.
    if (bar.hidden())
        onShowChrome(true);
    else if (e.position.y >= static_cast<float>(canvasTop()))
        onShowChrome(false);
}

void TileOverlay::paint(juce::Graphics& g)
{
    if (bar.hidden())
    {
        paintHint(g);
        return;
    }
    if (dropTarget)
    {
        paintDropTarget(g);
        return;
    }
    if (transport.nothingPlaying())
        paintCard(g);
    paintHoverLabel(g);
}

void TileOverlay::paintHint(juce::Graphics& g)
{
    // Nothing is drawn once kHintSeconds have passed since the last move; mouseMove repaints on
    // every move while the chrome is hidden, which brings the hint back.
    if (nowSeconds() - lastMove > kHintSeconds)
        return;
    const auto box = hintBox(getWidth());
    g.setColour(kShade);
    g.fillRect(box);
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x24)));
    g.drawRect(box, 1);
    g.setColour(kBarHot);
    g.setFont(barFont(10.0f, false));
    // Baseline 29 falls inside the box, which spans y 12 to 38.
    drawTrackedCentred(g, "SHOW", static_cast<float>(box.getCentreX()), 29.0f, 1.4f);
    g.setColour(kBarText);
    g.setFont(barFont(9.0f, false));
    // The reminder ends at width - 102, 6 pixels left of the hint box, which starts at width - 96.
    g.drawText("ESC or double-click", getWidth() - 226, 12, 124, 26,
               juce::Justification::centredRight, false);
}

void TileOverlay::paintDropTarget(juce::Graphics& g)
{
    const int top = canvasTop();
    // Inset 14 pixels on each side below canvasTop; jmax keeps both sizes non-negative on small
    // windows: with 20 pixels below top, the height is jmax(20, 28) - 28 = 0.
    const juce::Rectangle<int> area(14, top + 14, juce::jmax(getWidth() - 28, 0),
                                    juce::jmax(getHeight() - top, 28) - 28);
    g.setColour(juce::Colour(0x59000000));
    g.fillRect(area);
    g.setColour(kBarHot.withAlpha(static_cast<juce::uint8>(0xE6)));
    g.drawRect(area, 2);
    g.setFont(barFont(13.0f, true));
    drawTrackedCentred(g, "DROP TO PLAY", area.toFloat().getCentreX(),
                       area.toFloat().getCentreY() + 5.0f, 3.0f);
}

void TileOverlay::paintCard(juce::Graphics& g)
{
    const auto card = cardArea();
    // Source 1 is the system capture, as set by Transport::applySource; it picks which message the
    // card shows.
    const bool system = processor.source.load() == 1;
    g.setColour(juce::Colour(0x73000000));
    g.fillRoundedRectangle(card.toFloat(), 8.0f);
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x1A)));
    g.drawRoundedRectangle(card.toFloat(), 8.0f, 1.0f);
    g.setColour(kBarHot);
    g.setFont(barFont(11.5f, true));
    drawTrackedCentred(g, system ? "NOTHING PLAYING YET" : "DROP A TRACK ANYWHERE",
                       static_cast<float>(card.getX() + kCardWidth / 2),
                       static_cast<float>(card.getY() + 28), 2.0f);
    g.setColour(kBarText);
    g.setFont(barFont(10.0f, false));
    // Two lines, so the sentence is whole at the card's width.
    g.drawFittedText(system ? "LIRN is listening to everything this computer plays. Start a "
                              "track anywhere, or drop a file here."
                            : "or click here to open a file. LIRN also listens to your audio "
                              "input, or to the whole computer with SYSTEM.",
                     card.getX() + 16, card.getBottom() - 42, kCardWidth - 32, 30,
                     juce::Justification::centred, 2, 1.0f);
}

void TileOverlay::paintHoverLabel(juce::Graphics& g)
{
    // A film lays the tiles in its own frame, so the window's tile rectangles do not hold.
    if (hover < 0 || processor.recorder.recording.load())
        return;
    juce::Rectangle<float> r;
    // The tile is found again at the current mouse position and must still equal hover, so no
    // label is drawn for a tile the layout has since moved or removed.
    const int t = tileAt(getMouseXYRelative().toFloat(), &r);
    if (t != hover || t >= static_cast<int>(presets.tiles().size()))
        return;
    // The name comes from the tile's content id through contentName, which gives "empty" for ids
    // in neither registry.
    const auto name = presets.contentName(presets.tiles()[static_cast<size_t>(t)]).toUpperCase();
    g.setFont(barFont(10.0f, false));
    // The text is measured first so the shaded box fits it with 11 pixels of padding on each side.
    const float tw = drawTracked(g, name, 0.0f, 0.0f, 1.2f, true);
    const juce::Rectangle<float> box(r.getX() + 10.0f, r.getY() + 10.0f, tw + 22.0f, 20.0f);
    g.setColour(kShade);
    g.fillRect(box);
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x1F)));
    g.drawRect(box, 1.0f);
    g.setColour(kBarHot);
    drawTracked(g, name, box.getX() + 11.0f, box.getY() + 14.0f, 1.2f, false);
    g.setColour(kBarText);
    g.setFont(barFont(9.0f, false));
    g.drawText("CLICK TO CHANGE",
               juce::Rectangle<float>(box.getRight() + 8.0f, box.getY(), 120.0f, 20.0f)
                   .toNearestIntEdges(),
               juce::Justification::centredLeft, true);
}
