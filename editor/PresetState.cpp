// The look's choices in the processor's state tree: written after every change, read back
// when an editor opens or the host restores a state. Every stored value is clamped on reading.
#include "PresetState.h"

#include "CanvasSettings.h"
#include "DevOverrides.h"
#include "MeterBase.h"
#include "PresetTable.h"

namespace lirn
{
namespace
{
// A state tree without this key is a new instance.
const juce::Identifier kLayoutKey { "layout" };

juce::String tilesText(const std::vector<int>& tiles)
{
    juce::StringArray ids;
    for (const int id : tiles)
        ids.add(juce::String(id));
    return ids.joinIntoString(",");
}
} // namespace

void writeLook(juce::ValueTree& state, const Canvas& canvas, const StoredLook& look)
{
    state.setProperty(kLayoutKey, canvas.layoutIndex.load(), nullptr);
    state.setProperty("palette", canvas.paletteIndex.load(), nullptr);
    for (const auto& setting : kCanvasSettings)
        state.setProperty(setting.key, static_cast<double>((canvas.*setting.field).load()),
                          nullptr);
    state.setProperty("target", canvas.targetIndex.load(), nullptr);
    state.setProperty("auto", canvas.autoBars.load(), nullptr);
    state.setProperty("preset", look.presetName, nullptr);
    state.setProperty("tiles", tilesText(look.tiles), nullptr);
}

bool readLook(const juce::ValueTree& state, Canvas& canvas, StoredLook& look)
{
    if (! state.hasProperty(kLayoutKey))
        return false;
    canvas.layoutIndex = storedInt(state[kLayoutKey], 0, kNumLayouts - 1, 0);
    canvas.paletteIndex = storedInt(state["palette"], 0, kNumPalettes - 1, 0);
    for (const auto& setting : kCanvasSettings)
        (canvas.*setting.field) =
            storedFloat(state[setting.key], setting.minimum, setting.maximum, setting.stateDefault);
    canvas.targetIndex = storedInt(state["target"], 0, kNumTargets - 1, 0);
    canvas.autoBars = storedInt(state["auto"], 0, kMaxAutoBars, 0);
    look.presetName = presetAlias(state.getProperty("preset", "custom").toString());
    look.tiles = fitTiles(parseIdList(state.getProperty("tiles", "1").toString()),
                          canvas.layoutIndex.load());
    return true;
}

} // namespace lirn
