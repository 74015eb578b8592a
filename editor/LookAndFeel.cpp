/*
 * Supplies the editor's dark style: it converts palette colours to bytes, picks the bar font,
 * draws letter-spaced text, and defines a LookAndFeel_V4 subclass that sets its colour ids at
 * construction and restyles pop-up menus. It also has helpers that open menus and call-out panels
 * from bar buttons. showFromBar attaches the style to the menu and opens it asynchronously with
 * menuOpts. It forwards a non-zero result only while the button still exists. Panels call
 * paintFieldHint from paintOverChildren so a focused empty field still shows its hint.
 */
#include "LookAndFeel.h"

#include <cmath>

juce::Colour paletteColour(const lirn::RGB& c)
{
    // Clamps to 0..1, scales to 255 and rounds to the nearest byte; for example 0.5 gives 127.5,
    // which lround makes 128, and -0.2 clamps to 0.
    const auto byte = [](float v)
    { return static_cast<juce::uint8>(std::lround(juce::jlimit(0.0f, 1.0f, v) * 255.0f)); };
    return juce::Colour(byte(c.r), byte(c.g), byte(c.b));
}

juce::Font barFont(float height, bool bold)
{
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), height,
                      bold ? juce::Font::bold : juce::Font::plain);
}

float drawTracked(juce::Graphics& g, const juce::String& text, float x, float y, float tracking,
                  bool measureOnly)
{
    // The font is read once, so each letter is measured in the same font it is drawn with.
    const auto font = g.getCurrentFont();
    const float start = x;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto letter = juce::String::charToString(p.getAndAdvance());
        // lround: halves go away from zero, so a letter never shifts with the rounding mode.
        if (! measureOnly)
            g.drawSingleLineText(letter, static_cast<int>(std::lround(x)),
                                 static_cast<int>(std::lround(y)));
        // Each letter adds its width plus tracking, and the return value takes off the tracking
        // after the last letter; for example, widths 6 and 7 with tracking 1.4 end at 15.8 past
        // start, and the function returns 14.4.
        x += font.getStringWidthFloat(letter) + tracking;
    }
    // No letters, no gaps: an empty text is 0 wide (an underline under it must not show).
    return text.isEmpty() ? 0.0f : x - start - tracking;
}

LirnLookAndFeel::LirnLookAndFeel()
{
    const std::pair<int, juce::uint32> colours[] = {
        { juce::PopupMenu::backgroundColourId, 0xFF101016 },
        { juce::PopupMenu::textColourId, 0xFFC8C8D0 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xFF22222C },
        { juce::ComboBox::backgroundColourId, 0xFF1C1C22 },
        { juce::ComboBox::outlineColourId, 0xFF2C2C34 },
        { juce::TextButton::buttonColourId, 0xFF1C1C22 },
        { juce::TextButton::textColourOffId, 0xFFE8E8EE },
        { juce::Slider::trackColourId, 0xFF3A3A44 },
        { juce::Slider::backgroundColourId, 0xFF1C1C22 },
        { juce::TextEditor::backgroundColourId, 0xFF1C1C22 },
        { juce::TextEditor::textColourId, 0xFFE8E8EE },
        { juce::TextEditor::outlineColourId, 0xFF2C2C34 },
        { juce::TextEditor::focusedOutlineColourId, 0xFF4A4A58 },
        { juce::ResizableWindow::backgroundColourId, 0xFF101016 },
    };
    for (const auto& [id, argb] : colours)
        setColour(id, juce::Colour(argb));
}

void LirnLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    // The constructor sets this id, so black is only a fallback for a style whose colour was
    // cleared.
    g.fillAll(isColourSpecified(juce::PopupMenu::backgroundColourId)
                  ? findColour(juce::PopupMenu::backgroundColourId)
                  : juce::Colours::black);
    // A faint white one-pixel frame around the whole menu.
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x1A)));
    g.drawRect(0, 0, width, height, 1);
}

void LirnLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g,
                                                 const juce::Rectangle<int>& area,
                                                 const juce::String& text)
{
    g.setFont(barFont(10.0f, false));
    g.setColour(kBarText);
    // The header is drawn in upper case with 1.4 px of tracking, 14 px in from the left, with its
    // baseline 8 px above the area's bottom.
    drawTracked(g, text.toUpperCase(), static_cast<float>(area.getX() + 14),
                static_cast<float>(area.getBottom() - 8), 1.4f, false);
}

juce::Font LirnLookAndFeel::getPopupMenuFont()
{
    return barFont(12.5f, false);
}

void LirnLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                                int standardMenuItemHeight, int& idealWidth,
                                                int& idealHeight)
{
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize(text, isSeparator, standardMenuItemHeight,
                                                    idealWidth, idealHeight);
    // Separators keep the base class's size.
    if (isSeparator)
        return;
    // Items are at least 22 px tall, matching the standard item height that menuOpts asks for, and
    // get 14 px of extra width.
    idealHeight = juce::jmax(idealHeight, 22);
    idealWidth += 14;
}

int LirnLookAndFeel::getPopupMenuBorderSize()
{
    return 6;
}

void paintFieldHint(juce::Graphics& g, const juce::TextEditor& field)
{
    // The hint is drawn only for an empty field that has keyboard focus; in every other case this
    // returns at once.
    if (! field.isEmpty() || ! field.hasKeyboardFocus(false))
        return;
    g.setColour(kBarText);
    g.setFont(field.getFont());
    // The field's bounds are in its parent's coordinates, so this must be called with the parent's
    // Graphics, as from a panel's paintOverChildren; the text is inset 6 px on each side.
    g.drawText(field.getTextToShowWhenEmpty(), field.getBounds().reduced(6, 0),
               juce::Justification::centredLeft, true);
}

juce::PopupMenu::Options menuOpts(juce::Component* target)
{
    return juce::PopupMenu::Options()
        .withTargetComponent(target)
        .withParentComponent(target != nullptr ? target->getParentComponent() : nullptr)
        .withStandardItemHeight(22)
        .withMinimumWidth(160)
        .withMaximumNumColumns(3);
}

void showPanel(std::unique_ptr<juce::Component> panel, juce::Component& button)
{
    // The call-out box takes ownership of the panel, and its arrow points at the button's area in
    // the button's parent.
    juce::CallOutBox::launchAsynchronously(std::move(panel), button.getBoundsInParent(),
                                           button.getParentComponent());
}

void showFromBar(juce::LookAndFeel& style, juce::PopupMenu& menu, juce::Component& button,
                 std::function<void(int)> chosen, int columns)
{
    // The editor's style is not JUCE's default: other windows in the host keep theirs.
    menu.setLookAndFeel(&style);
    // The SafePointer turns null if the button is deleted before the menu returns.
    juce::Component::SafePointer<juce::Component> safe(&button);
    // `columns` is the minimum and at least 3 is the maximum; for example columns 1 allows 1 to 3
    // columns, and columns 5 fixes 5.
    menu.showMenuAsync(menuOpts(&button).withMinimumNumColumns(columns).withMaximumNumColumns(
                           juce::jmax(3, columns)),
                       [safe, chosen = std::move(chosen)](int result)
                       {
                           // A result of 0 means the menu closed without a choice, so the callback
                           // never sees it.
                           if (safe != nullptr && result != 0)
                               chosen(result);
                       });
}
