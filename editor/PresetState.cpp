// The look's choices in the processor's state tree: written after every change, read back
// when an editor opens or the host restores a state. Every stored value is clamped on reading.
#include "PresetControl.h"

#include "CanvasSettings.h"
#include "DevOverrides.h"
#include "MeterBase.h"
#include "PresetTable.h"

namespace
{
// A state tree without this key is a new instance.
const juce::Identifier kLayoutKey { "layout" };

juce::String tilesText(const std::vector<int>& tileIds)
{
    juce::StringArray ids;
    for (const int id : tileIds)
        ids.add(juce::String(id));
    return ids.joinIntoString(",");
}
} // namespace

void PresetControl::writeState()
{
    const auto tileList = tilesText(tileIds);
    const juce::ScopedLock sl(processor.stateLock);
    auto& state = processor.state;
    state.setProperty(kLayoutKey, canvas.layoutIndex.load(), nullptr);
    state.setProperty("palette", canvas.paletteIndex.load(), nullptr);
    for (const auto& setting : lirn::kCanvasSettings)
        state.setProperty(setting.key, static_cast<double>((canvas.*setting.field).load()),
                          nullptr);
    state.setProperty("target", canvas.targetIndex.load(), nullptr);
    state.setProperty("auto", canvas.autoBars.load(), nullptr);
    state.setProperty("preset", name, nullptr);
    state.setProperty("tiles", tileList, nullptr);
}

void PresetControl::readState()
{
    juce::ValueTree state;
    {
        const juce::ScopedLock sl(processor.stateLock);
        state = processor.state.createCopy();
    }
    if (! state.hasProperty(kLayoutKey))
    {
        applyPreset(juce::jmax(0, lirn::findPreset(lirn::presetAlias("control room"))));
        return;
    }

    canvas.layoutIndex = lirn::storedInt(state[kLayoutKey], 0, lirn::kNumLayouts - 1, 0);
    canvas.paletteIndex = lirn::storedInt(state["palette"], 0, lirn::kNumPalettes - 1, 0);
    for (const auto& setting : lirn::kCanvasSettings)
        (canvas.*setting.field) = lirn::storedFloat(state[setting.key], setting.minimum,
                                                    setting.maximum, setting.stateDefault);
    canvas.targetIndex = lirn::storedInt(state["target"], 0, lirn::kNumTargets - 1, 0);
    canvas.autoBars = lirn::storedInt(state["auto"], 0, lirn::kMaxAutoBars, 0);
    showAutoMode();

    name = lirn::presetAlias(state.getProperty("preset", "custom").toString());
    tileIds = lirn::fitTiles(parseIdList(state.getProperty("tiles", "1").toString()),
                             canvas.layoutIndex.load());
    sendTiles();
    bar.colourButtons(canvas.paletteIndex.load());
    window.repaint();
}
