#pragma once

#include "Bar.h"
#include "Canvas.h"
#include "LookAndFeel.h"
#include "Processor.h"
#include "UserPresets.h"

#include <functional>
#include <vector>

/** What the tiles show and how: factory and user presets, layouts, palettes, the auto cycle,
    the tile menu, and these choices in the processor's state tree. */
class PresetControl
{
public:
    /** `tilesChanged` repaints what shows the tiles' names. */
    PresetControl(juce::Component& window, LirnProcessor& processor, lirn::Canvas& canvas, Bar& bar,
                  LirnLookAndFeel& lookAndFeel, std::function<void()> tilesChanged);

    void applyPreset(int index);
    void stepPreset(int direction);
    void applyLayout(int index);
    void setPalette(int index);
    void cycleAuto();
    /** The AUTO button's label and accent for the canvas's auto-cycle period. */
    void showAutoMode();
    void showPresetMenu();
    void showLayoutMenu();
    void showPaletteMenu();

    // User presets: the listing's entries name the files that load and delete act on.
    juce::File presetDir() const;
    std::vector<lirn::PresetFile> userPresets() const;
    void savePresetAs();
    void saveUserPreset(const juce::String& name);
    /** False, with a flash, when the file cannot be read; nothing changes then. */
    bool loadUserPreset(const lirn::PresetFile& preset);
    void deleteUserPreset(const lirn::PresetFile& preset);

    // The tile menu.
    /** Opens the menu that changes a tile's content at a point on the screen. */
    void showTileMenu(int tile, juce::Point<int> screenPosition);
    /** Applies a tile menu's result: a visual for 1..42, a meter for 1000..1013. */
    void applyTileMenuResult(int tile, int result);
    /** The name a content id shows under: its visual's or meter's, else "empty". */
    juce::String contentName(int id) const;

    /** The look's part of the state tree: read when an editor opens or a host restores a state,
        written after every change. */
    void readState();
    void writeState();
    /** LIRN_TILES, LIRN_LAYOUT and LIRN_PALETTE from the environment, for scripted runs. */
    void applyDeveloperOverrides();
    /** Follows the canvas's auto cycle and keeps the preset button's label. */
    void tick();

    const std::vector<int>& tiles() const { return tileIds; }
    /** Hands new tile contents to the canvas. */
    void setTiles(std::vector<int> ids);
    const juce::String& presetName() const { return name; }
    void setPresetName(const juce::String& newName) { name = newName; }

private:
    /** Hands the tiles to the canvas under its lock. */
    void sendTiles();

    juce::Component& window;
    LirnProcessor& processor;
    lirn::Canvas& canvas;
    Bar& bar;
    LirnLookAndFeel& lookAndFeel;
    std::function<void()> tilesChanged;
    std::vector<int> tileIds { 1 };
    juce::String name { "control room" };
};
