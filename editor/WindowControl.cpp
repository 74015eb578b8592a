// The window: size guard, pinned mode and the stand-alone title bar.
#include "WindowControl.h"

#include "CanvasSettings.h"
#include "Clock.h"

#include <limits>
#include <utility>

namespace
{
// The display sharing the most area with the bounds; on equal areas the later one wins, so
// bounds that touch no display pick the last.
const juce::Displays::Display* displayFor(juce::Rectangle<int> bounds)
{
    const juce::Displays::Display* best = nullptr;
    // Starting at -1 lets a display with no overlap still be picked, so any non-empty list yields
    // a display.
    juce::int64 bestArea = -1;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        const auto common = display.totalArea.getIntersection(bounds);
        // Computed in 64 bits so the product of two ints cannot overflow.
        const auto area = static_cast<juce::int64>(common.getWidth()) * common.getHeight();
        if (area >= bestArea)
        {
            best = &display;
            bestArea = area;
        }
    }
    return best;
}

// The minimum wins over a smaller limit. For example, with minimum 520 and limit 1920, 3000 gives
// 1920 and 300 gives 520. With limit 400, 3000 gives 520.
int guardedLength(int length, int minimum, int limit)
{
    return length < minimum ? minimum : juce::jmin(length, juce::jmax(minimum, limit));
}
constexpr int kMinWidth = 520, kMinHeight = 320;
constexpr int kDefaultWidth = 1100, kDefaultHeight = 680;
} // namespace

WindowControl::WindowControl(juce::AudioProcessorEditor& e, LirnProcessor& p, LirnPrefs& pr, Bar& b)
    : editor(e), processor(p), prefs(pr), bar(b)
{
}

// Width and height are maxima taken separately over all displays. For example, 1920x1200 and
// 2560x1080 give 2560x1200.
WindowControl::Extent WindowControl::displaysMaxSize()
{
    Extent size;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        size.width = juce::jmax(size.width, display.userArea.getWidth());
        size.height = juce::jmax(size.height, display.userArea.getHeight());
    }
    // With no display, or none at least the minimum size, a fixed large size is used so the resize
    // limits stay valid.
    if (size.width < kMinWidth || size.height < kMinHeight)
        size = { 3840, 2160 };
    return size;
}

void WindowControl::open()
{
    juce::var storedW, storedH;
    {
        // The stored size is read under the state lock, the same lock resized() holds when writing
        // it.
        const juce::ScopedLock sl(processor.stateLock);
        storedW = processor.state.getProperty("w");
        storedH = processor.state.getProperty("h");
    }
    // Clamped as every stored number is: converting 1e20 to int would be undefined.
    constexpr int kLargest = std::numeric_limits<int>::max();
    int w = lirn::storedInt(storedW, 0, kLargest, kDefaultWidth);
    int h = lirn::storedInt(storedH, 0, kLargest, kDefaultHeight);
    // If either stored side is too small, both fall back to the defaults, keeping the default
    // proportions together.
    if (w < kMinWidth || h < kMinHeight)
    {
        w = kDefaultWidth;
        h = kDefaultHeight;
    }
    editor.setResizable(true, true);
    maxSize = displaysMaxSize();
    editor.setResizeLimits(kMinWidth, kMinHeight, maxSize.width, maxSize.height);
    // A stored size larger than the current displays is cut to their maximum.
    editor.setSize(juce::jmin(w, maxSize.width), juce::jmin(h, maxSize.height));
}

void WindowControl::resized()
{
    // maxSize stays zero until open() runs. Before that nothing is guarded, and the store test
    // below fails too, so no size is saved.
    if (maxSize.width > 0 && maxSize.height > 0)
        guardSize();

    // The size travels with the plug-in state.
    const int w = editor.getWidth(), h = editor.getHeight();
    // Only sizes inside the limits are stored, so a transient oversize never persists.
    if (w >= kMinWidth && w <= maxSize.width && h >= kMinHeight && h <= maxSize.height)
    {
        const juce::ScopedLock sl(processor.stateLock);
        processor.state.setProperty("w", w, nullptr);
        processor.state.setProperty("h", h, nullptr);
    }
}

void WindowControl::tick()
{
    setUpWindow();
    keepFocus();
    // Display geometry is re-read only every 2 s to keep the tick cheap.
    if (++tickCount % 40 != 0)
        return;
    // Unlike open(), a later change of the displays updates only the limits. The current size is
    // left to guardSize.
    const auto size = displaysMaxSize();
    if (size.width != maxSize.width || size.height != maxSize.height)
    {
        maxSize = size;
        editor.setResizeLimits(kMinWidth, kMinHeight, maxSize.width, maxSize.height);
    }
}

void WindowControl::keepFocus()
{
    if (! editor.isShowing())
        return;
    // The first call while showing always grabs focus. Later calls grab it only when focus is
    // lost.
    const bool first = ! std::exchange(focusTaken, true);
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == &editor || editor.isParentOf(focused))
        return;
    // An open menu, bubble or dialog has the keys until it closes.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;
    const auto* peer = editor.getPeer();
    const auto* top = editor.getTopLevelComponent();
    // Beside the editor, the stand-alone window holds only its title bar.
    const bool idle = focused == nullptr ||
                      (processor.isStandalone() && (focused == top || top->isParentOf(focused)));
    // After the first grab, focus is taken back only when nothing or just the stand-alone title
    // bar has it, and this window itself is focused, so focus in other windows is never taken.
    if (first || (idle && peer != nullptr && peer->isFocused()))
        editor.grabKeyboardFocus();
}

// Null when the editor is hosted in something other than a DocumentWindow, for example a plug-in
// host.
juce::DocumentWindow* WindowControl::documentWindow() const
{
    return dynamic_cast<juce::DocumentWindow*>(editor.getTopLevelComponent());
}

void WindowControl::guardSize()
{
    // When the editor is on screen, the limit is further cut to the display it mostly covers.
    int limitW = maxSize.width, limitH = maxSize.height;
    if (editor.getPeer() != nullptr)
        if (const auto* display = displayFor(editor.getScreenBounds()))
        {
            limitW = juce::jmin(limitW, display->userArea.getWidth());
            limitH = juce::jmin(limitH, display->userArea.getHeight());
        }
    const int targetW = guardedLength(editor.getWidth(), kMinWidth, limitW);
    const int targetH = guardedLength(editor.getHeight(), kMinHeight, limitH);
    if (targetW == editor.getWidth() && targetH == editor.getHeight())
        return;

    // Bounded, so two displays of different sizes cannot make the window oscillate for ever.
    const double t = nowSeconds();
    // Corrections are counted in windows of 3 s. At most 4 are made in each, and any further ones
    // wait for the next window.
    if (t - guardWindowStart > 3.0)
    {
        guardWindowStart = t;
        guardCount = 0;
    }
    if (guardCount >= 4)
        return;
    ++guardCount;
    juce::Component::SafePointer<juce::Component> safe(&editor);
    // Deferred to a later message, after this resize has finished. The size is checked again then,
    // and nothing is done if the editor is gone or already at the target.
    juce::MessageManager::callAsync(
        [safe, targetW, targetH]
        {
            if (safe != nullptr && (safe->getWidth() != targetW || safe->getHeight() != targetH))
                safe->setSize(targetW, targetH);
        });
}

void WindowControl::setPinned(bool pin, bool quiet)
{
    auto* window = documentWindow();
    if (window == nullptr)
        return;
    if (pin)
    {
        // Bounds are saved only on the first pin, so pinning twice does not replace them with the
        // pinned size.
        if (! isPinned)
            savedWindowBounds = window->getBounds();
        isPinned = true;
        window->setAlwaysOnTop(true);
        editor.setSize(560, 300);
        // Placed 14 px in from the top-right corner of the display the window mostly covers.
        if (const auto* display = displayFor(window->getBounds()))
            window->setTopLeftPosition(display->userArea.getRight() - window->getWidth() - 14,
                                       display->userArea.getY() + 14);
        bar.pinButton.label = "UNPIN";
    }
    else
    {
        isPinned = false;
        window->setAlwaysOnTop(false);
        // Empty saved bounds, as after a pinned start from preferences, fall back to the default
        // size, centred.
        if (savedWindowBounds.getWidth() < 1 || savedWindowBounds.getHeight() < 1)
        {
            editor.setSize(kDefaultWidth, kDefaultHeight);
            window->centreWithSize(window->getWidth(), window->getHeight());
        }
        else
        {
            // The saved bounds are window bounds. The frame is subtracted to get the editor size.
            // For example, pinned window 580x330 around editor 560x300, saved 1300x900, gives
            // editor 1280x870.
            editor.setSize(savedWindowBounds.getWidth() + editor.getWidth() - window->getWidth(),
                           savedWindowBounds.getHeight() + editor.getHeight() -
                               window->getHeight());
            window->setTopLeftPosition(savedWindowBounds.getPosition());
        }
        bar.pinButton.label = "PIN";
    }
    bar.pinButton.accent = isPinned;
    // Saved so that setUpWindow pins again on the next start.
    prefs.file.setValue("pinned", isPinned);
    prefs.file.saveIfNeeded();
    bar.layout();
    bar.pinButton.repaint();
    if (! quiet)
        bar.flash(isPinned
                      ? "pinned above everything, top right. Drag it anywhere, UNPIN to go back"
                      : "unpinned",
                  4.0);
}

void WindowControl::setUpWindow()
{
    if (windowSetUp || ! processor.isStandalone() || ! editor.isShowing())
        return;
    auto* window = documentWindow();
    if (window == nullptr)
        return;
    // JUCE's second argument places the buttons on the left when true. Here it is false.
    window->setTitleBarButtonsRequired(juce::DocumentWindow::allButtons, false);
    // Runs once, stand-alone only, after the window shows. The stored pin is restored quietly,
    // with no flash.
    if (prefs.file.getBoolValue("pinned", false))
        setPinned(true, true);
    windowSetUp = true;
}
