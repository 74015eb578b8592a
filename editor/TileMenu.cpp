// The menu that changes what a tile shows, built from the content names.
#include "PresetControl.h"

namespace
{
// Menu ids: a visual's id plus 1 (0 means no choice), a meter's id minus 100 plus 1000.
constexpr int kFirstMeterItem = 1000, kFirstMeterId = 100;

int menuItem(const lirn::ContentRow& row, bool meter)
{
    return meter ? row.id - kFirstMeterId + kFirstMeterItem : row.id + 1;
}
} // namespace

juce::String PresetControl::contentName(int id) const
{
    for (const auto* family : { &canvas.registry.visuals, &canvas.registry.meters })
        if (const auto* row = family->find(id))
            return row->name;
    return "empty";
}

void PresetControl::showTileMenu(int tile, juce::Point<int> screenPosition)
{
    const int current = tileIds[static_cast<size_t>(tile)];
    juce::PopupMenu menu;
    // Opened on a screen area rather than a component, so it is given the style itself.
    menu.setLookAndFeel(&lookAndFeel);
    menu.addSectionHeader("VISUALS");
    for (const auto& row : canvas.registry.visuals)
        menu.addItem(menuItem(row, false), row.name, true, row.id == current);
    menu.addSeparator();
    menu.addSectionHeader("METERS");
    for (const auto& row : canvas.registry.meters)
        menu.addItem(menuItem(row, true), row.name, true, row.id == current);

    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea({ screenPosition.x, screenPosition.y, 1, 1 })
                             .withParentComponent(&window)
                             .withStandardItemHeight(22)
                             .withMinimumWidth(130)
                             .withMaximumNumColumns(3);
    juce::Component::SafePointer<juce::Component> safe(&window);
    menu.showMenuAsync(options,
                       [this, safe, tile](int result)
                       {
                           if (safe != nullptr)
                               applyTileMenuResult(tile, result);
                       });
}

void PresetControl::applyTileMenuResult(int tile, int result)
{
    // A layout change while the menu was open may have taken the tile away.
    if (result == 0 || tile < 0 || tile >= static_cast<int>(tileIds.size()))
        return;
    tileIds[static_cast<size_t>(tile)] =
        result < kFirstMeterItem ? result - 1 : result - kFirstMeterItem + kFirstMeterId;
    sendTiles();
    name = "custom";
    writeState();
    window.repaint();
}
