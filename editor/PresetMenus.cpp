// The PRESET, LAYOUT and PALETTE menus of the bar.
#include "PresetControl.h"

#include "PresetMenuIds.h"
#include "PresetTable.h"

namespace
{
const char* groupHeader(char group)
{
    // 'm' and 'v' have their own headers; any other group is METERS.
    return group == 'm' ? "VISUALS + METERS" : group == 'v' ? "VISUALS" : "METERS";
}

// Enough columns for a menu of this many rows to fit under the bar without scrolling: JUCE
// measures against the whole window, but the menu opens below the bar, and its headers and
// borders take more than a row.
int columnsToFit(int rows, int windowHeight)
{
    constexpr int kRowHeight = 22, kMargin = 96;
    // Rows that fit in one column below the bar; for example, if the window height minus
    // Bar::kHeight is 426, then (426 - 96) / 22 gives 15 rows per column.
    const int perColumn = juce::jmax(1, (windowHeight - Bar::kHeight - kMargin) / kRowHeight);
    // A ceiling division clamped to 1..6 columns; with 15 rows per column, 40 rows need 3.
    return juce::jlimit(1, 6, (rows + perColumn - 1) / perColumn);
}
} // namespace

void PresetControl::showPresetMenu()
{
    using Item = lirn::PresetMenuItem;
    juce::PopupMenu menu;
    int rows = 0;
    for (int i = 0; i < lirn::kNumPresets; ++i)
    {
        const auto& preset = lirn::kPresets[i];
        // A section header starts wherever the group differs from the previous preset's, and it
        // counts as a row.
        if (i == 0 || preset.group != lirn::kPresets[i - 1].group)
        {
            menu.addSectionHeader(groupHeader(preset.group));
            ++rows;
        }
        // The preset whose name matches the current look is ticked.
        menu.addItem(lirn::presetMenuId({ Item::Kind::factory, i }), preset.name, true,
                     name == preset.name);
        ++rows;
    }
    // The entries captured now are the files the chosen item acts on.
    const auto users = userPresets();
    const int userCount = static_cast<int>(users.size());
    if (userCount > 0)
    {
        menu.addSeparator();
        menu.addSectionHeader("YOURS");
        for (int i = 0; i < userCount; ++i)
        {
            const auto& userName = users[static_cast<size_t>(i)].name;
            menu.addItem(lirn::presetMenuId({ Item::Kind::load, i }), userName, true,
                         userName == name);
        }
    }
    menu.addSeparator();
    menu.addItem(lirn::presetMenuId({ Item::Kind::save, 0 }), "save current as...");
    // Yours with their header, the separators, save and delete.
    rows += userCount + (userCount > 0 ? 4 : 2);
    if (userCount > 0)
    {
        juce::PopupMenu remove;
        for (int i = 0; i < userCount; ++i)
            remove.addItem(lirn::presetMenuId({ Item::Kind::remove, i }),
                           users[static_cast<size_t>(i)].name);
        menu.addSubMenu("delete", remove);
    }

    showFromBar(
        lookAndFeel, menu, bar.presetButton,
        [this, users, userCount](int result)
        {
            // Decoding against this menu's user count turns any id past its entries into none.
            const auto item = lirn::presetMenuItem(result, userCount);
            switch (item.kind)
            {
                case Item::Kind::factory: applyPreset(item.index); break;
                case Item::Kind::load:
                    loadUserPreset(users[static_cast<size_t>(item.index)]);
                    break;
                case Item::Kind::remove:
                    deleteUserPreset(users[static_cast<size_t>(item.index)]);
                    break;
                case Item::Kind::save: savePresetAs(); break;
                case Item::Kind::none: break;
            }
        },
        columnsToFit(rows, window.getHeight()));
}

void PresetControl::showLayoutMenu()
{
    juce::PopupMenu menu;
    const int current = canvas.layoutIndex.load();
    for (int i = 0; i < lirn::kNumLayouts; ++i)
    {
        const auto& layout = lirn::kLayouts[i];
        // Ids start at 1 because 0 means no choice; the callback subtracts 1 to get the layout
        // index back.
        menu.addItem(i + 1, juce::String(layout.name) + "   (" + juce::String(layout.count) + ")",
                     true, i == current);
    }
    // showFromBar never passes 0, so applyLayout never gets -1 from here.
    showFromBar(lookAndFeel, menu, bar.layoutButton,
                [this](int result) { applyLayout(result - 1); });
}

void PresetControl::showPaletteMenu()
{
    juce::PopupMenu menu;
    const int current = canvas.paletteIndex.load();
    for (int i = 0; i < lirn::kNumPalettes; ++i)
        menu.addColouredItem(i + 1, lirn::kPalettes[i].name, paletteColour(lirn::kPalettes[i].c2),
                             true, i == current);
    showFromBar(lookAndFeel, menu, bar.paletteButton,
                [this](int result) { setPalette(result - 1); });
}
