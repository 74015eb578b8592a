#pragma once

#include "Palettes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The bar's colours, shared by the editor shell and every panel.
inline const juce::Colour kBarBg { 0xFF0B0B0F };
inline const juce::Colour kBarText { 0xFF9A9AA6 };
inline const juce::Colour kBarHot { 0xFFE8E8EE };
inline const juce::Colour kBarLit { 0xFFFF5C5C };

/** A palette colour as an opaque colour, components rounded to the nearest byte. */
juce::Colour paletteColour(const lirn::RGB& c);

/** The default sans-serif typeface at this height, bold or plain. */
juce::Font barFont(float height, bool bold);

/** Draws (or only measures) text letter by letter with extra space between letters, in the
    graphics context's current font, baseline at y. Returns the sum of the letter widths plus
    tracking between each pair of letters. */
float drawTracked(juce::Graphics& g, const juce::String& text, float x, float y, float tracking,
                  bool measureOnly);

/** The program's dark style for JUCE's menus, combo boxes, sliders, text editors and buttons. */
class LirnLookAndFeel : public juce::LookAndFeel_V4
{
public:
    LirnLookAndFeel();

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                    const juce::String& text) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                   int standardMenuItemHeight, int& idealWidth,
                                   int& idealHeight) override;
    int getPopupMenuBorderSize() override;
};

/** Paints a text field's hint over it while it is empty, focused or not: JUCE hides the hint
    while the field has the keyboard focus, which a panel's first field always has. */
void paintFieldHint(juce::Graphics& g, const juce::TextEditor& field);

/** The common options for a pop-up menu opened from a bar button. */
juce::PopupMenu::Options menuOpts(juce::Component* target);

/** Shows a menu from a bar button in the given style, in up to `columns` columns; `chosen` gets
    a chosen item's id, only while the button (and the window with it) exists. */
void showFromBar(juce::LookAndFeel& style, juce::PopupMenu& menu, juce::Component& button,
                 std::function<void(int)> chosen, int columns = 1);

/** Shows a panel in a call-out bubble pointing at a bar button, inside the button's window. */
void showPanel(std::unique_ptr<juce::Component> panel, juce::Component& button);
