// The window: size guard, pinned mode and the stand-alone title bar.
#include "Editor.h"

#include "Prefs.h"

namespace
{
// The display sharing the most area with the bounds; on equal areas the later one wins, so
// bounds that touch no display pick the last.
const juce::Displays::Display* displayFor(juce::Rectangle<int> bounds)
{
    // bestArea starts at -1 and the test is >=, so a display sharing no area still wins; the
    // result is null only when there are no displays.
    const juce::Displays::Display* best = nullptr;
    juce::int64 bestArea = -1;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        const auto common = display.totalArea.getIntersection(bounds);
        // The product is taken in 64 bits so that very large areas cannot overflow an int.
        const auto area = static_cast<juce::int64>(common.getWidth()) * common.getHeight();
        if (area >= bestArea)
        {
            best = &display;
            bestArea = area;
        }
    }
    return best;
}

// Below the minimum gives the minimum; otherwise capped at the limit, which itself is never below
// the minimum: (400, 520, 2000) gives 520, (3000, 520, 1920) gives 1920, (600, 520, 400) gives
// 520.
int guardedLength(int length, int minimum, int limit)
{
    return length < minimum ? minimum : juce::jmin(length, juce::jmax(minimum, limit));
}
} // namespace

void LirnEditor::guardSize()
{
    int limitW = maxSize.width, limitH = maxSize.height;
    // Without a peer there is no screen position, so only maxSize limits the size.
    if (getPeer() != nullptr)
        if (const auto* display = displayFor(getScreenBounds()))
        {
            limitW = juce::jmin(limitW, display->userArea.getWidth());
            limitH = juce::jmin(limitH, display->userArea.getHeight());
        }
    const int targetW = guardedLength(getWidth(), 520, limitW);
    const int targetH = guardedLength(getHeight(), 320, limitH);
    // A size already inside the limits needs nothing.
    if (targetW == getWidth() && targetH == getHeight())
        return;

    // Bounded, so two displays of different sizes cannot make the window oscillate for ever.
    const double t = now();
    // At most 4 corrections per window of 3 s; the count restarts once more than 3 s have passed
    // since the window began.
    if (t - guardWindowStart > 3.0)
    {
        guardWindowStart = t;
        guardCount = 0;
    }
    if (guardCount >= 4)
        return;
    ++guardCount;
    juce::Component::SafePointer<LirnEditor> safe(this);
    // The size is set asynchronously and re-checked when the call runs, so a size reached in the
    // meantime is not set again.
    juce::MessageManager::callAsync(
        [safe, targetW, targetH]
        {
            if (safe != nullptr && (safe->getWidth() != targetW || safe->getHeight() != targetH))
                safe->setSize(targetW, targetH);
        });
}

void LirnEditor::setPinned(bool pin, bool quiet)
{
    auto* window = documentWindow();
    if (window == nullptr)
        return;
    if (pin)
    {
        // The bounds are saved only when going from unpinned to pinned, so pinning twice keeps the
        // bounds from before the first pin.
        if (! pinned)
            savedWindowBounds = window->getBounds();
        pinned = true;
        window->setAlwaysOnTop(true);
        // The window is then placed 14 px from the top right of the user area of whichever display
        // it overlaps most.
        setSize(560, 300);
        if (const auto* display = displayFor(window->getBounds()))
            window->setTopLeftPosition(display->userArea.getRight() - window->getWidth() - 14,
                                       display->userArea.getY() + 14);
        pinButton.label = "UNPIN";
    }
    else
    {
        pinned = false;
        window->setAlwaysOnTop(false);
        // With no saved bounds, e.g. when the pin was restored at start-up, it falls back to 1100
        // x 680 centred.
        if (savedWindowBounds.getWidth() < 1 || savedWindowBounds.getHeight() < 1)
        {
            setSize(1100, 680);
            window->centreWithSize(window->getWidth(), window->getHeight());
        }
        else
        {
            // The saved bounds are the window's, frame included, so the editor size is that minus
            // the frame: saved 1000 x 700 with a 560 x 272 editor in a 560 x 300 window gives 1000
            // x 672.
            setSize(savedWindowBounds.getWidth() + getWidth() - window->getWidth(),
                    savedWindowBounds.getHeight() + getHeight() - window->getHeight());
            window->setTopLeftPosition(savedWindowBounds.getPosition());
        }
        pinButton.label = "PIN";
    }
    pinButton.accent = pinned;
    // Written and saved at once, so setUpWindow can restore the pin on the next start.
    prefs->file.setValue("pinned", pinned);
    prefs->file.saveIfNeeded();
    layoutBar();
    pinButton.repaint();
    if (! quiet)
        setFlash(pinned ? "pinned above everything, top right. Drag it anywhere, UNPIN to go back"
                        : "unpinned",
                 4.0);
}

void LirnEditor::setUpWindow()
{
    // Runs once, in stand-alone only, and only once the editor is showing and has a document
    // window.
    if (windowSetUp || ! isStandalone() || ! isShowing())
        return;
    auto* window = documentWindow();
    if (window == nullptr)
        return;
    window->setTitleBarButtonsRequired(juce::DocumentWindow::allButtons, false);
    // A pin stored in the prefs is restored quietly, with no flash message.
    if (prefs->file.getBoolValue("pinned", false))
        setPinned(true, true);
    windowSetUp = true;
}
