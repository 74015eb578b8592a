/*
 * Maps preset menu items to menu ids and back. Factory presets use their index + 1, save uses 900,
 * and user preset i uses 1000 + 2i to load and 1000 + 2i + 1 to delete. For example, id 1005 gives
 * (1005 - 1000) / 2 = 2 and is odd, so it means delete user preset 2. Decoding rejects a user
 * index at or past userCount.
 */
#include "PresetMenuIds.h"

#include "PresetTable.h"

namespace lirn
{
namespace
{
constexpr int kSaveId = 900;
constexpr int kUserBase = 1000;
} // namespace

int presetMenuId(PresetMenuItem item)
{
    switch (item.kind)
    {
        case PresetMenuItem::Kind::factory: return item.index + 1;
        case PresetMenuItem::Kind::load: return kUserBase + 2 * item.index;
        case PresetMenuItem::Kind::remove: return kUserBase + 2 * item.index + 1;
        case PresetMenuItem::Kind::save: return kSaveId;
        case PresetMenuItem::Kind::none: break;
    }
    return 0;
}

PresetMenuItem presetMenuItem(int id, int userCount)
{
    using Kind = PresetMenuItem::Kind;
    if (id >= 1 && id <= kNumPresets)
        return { Kind::factory, id - 1 };
    if (id == kSaveId)
        return { Kind::save, 0 };
    if (id >= kUserBase && (id - kUserBase) / 2 < userCount)
        return { (id - kUserBase) % 2 == 0 ? Kind::load : Kind::remove, (id - kUserBase) / 2 };
    return {};
}

} // namespace lirn
