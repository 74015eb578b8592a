#pragma once

namespace lirn
{

/** What an item of the preset menu does, and on which preset (a factory index or a position in
    the user-preset listing). */
struct PresetMenuItem
{
    enum class Kind
    {
        none,
        factory,
        load,
        remove,
        save
    };
    Kind kind = Kind::none;
    int index = 0;
};

/** The menu id of an item. Factory presets are 1..46 and "save current as..." 900; user presets
    interleave from 1000 (load even, delete odd), so no count of them reaches another item's id. */
int presetMenuId(PresetMenuItem item);

/** The item behind a menu result; none for 0 and for ids outside the menu that was shown. */
PresetMenuItem presetMenuItem(int id, int userCount);

} // namespace lirn
