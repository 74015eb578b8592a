// The editor's choices in the processor's state tree: written after every change, read back
// when an editor opens or the host restores a state. Every stored value is clamped on reading.
#include "CanvasSettings.h"
#include "DevOverrides.h"
#include "Editor.h"
#include "MeterBase.h"
#include "PresetTable.h"

namespace
{
// A state tree without this key is a new instance.
const juce::Identifier kLayoutKey { "layout" };

// Joins ids with commas, e.g. {1, 4, 2} gives "1,4,2"; an empty list gives an empty string.
juce::String tilesText(const std::vector<int>& tiles)
{
    juce::StringArray ids;
    for (const int id : tiles)
        ids.add(juce::String(id));
    return ids.joinIntoString(",");
}

LirnProcessor::FilmLook readFilmLook(const juce::ValueTree& state)
{
    LirnProcessor::FilmLook look;
    // Each value goes through the stored* helpers with its range and fallback, here 0..3 and 0.
    look.templateIndex = lirn::storedInt(state["filmTemplate"], 0, 3, 0);
    look.title = state["filmTitle"].toString();
    look.artist = state["filmArtist"].toString();
    look.artPath = state["filmArt"].toString();
    // filmMark is written as a bool and read back as an int in 0..1.
    look.showMark = lirn::storedInt(state["filmMark"], 0, 1, 0) != 0;
    look.artAlpha = lirn::storedFloat(state["filmArtAlpha"], 0.0f, 1.0f, 1.0f);
    return look;
}

void writeFilmLook(juce::ValueTree& state, const LirnProcessor::FilmLook& look)
{
    state.setProperty("filmTemplate", look.templateIndex, nullptr);
    state.setProperty("filmTitle", look.title, nullptr);
    state.setProperty("filmArtist", look.artist, nullptr);
    state.setProperty("filmArt", look.artPath, nullptr);
    state.setProperty("filmMark", look.showMark, nullptr);
    // Written as a double and read back through storedFloat into 0..1, with 1 as the fallback.
    state.setProperty("filmArtAlpha", static_cast<double>(look.artAlpha), nullptr);
}
} // namespace

void LirnEditor::writeState()
{
    // The tile text is built before stateLock is taken.
    const auto tileList = tilesText(tiles);
    // The film look is copied first: no thread holds two of the processor's locks at once.
    const auto look = processor.copyFilmLook();
    // Every property below is written under stateLock, so readState's copy sees either all of them
    // or none.
    const juce::ScopedLock sl(processor.stateLock);
    auto& state = processor.state;
    // This key's presence is what readState takes as an instance that has been configured.
    state.setProperty(kLayoutKey, canvas.layoutIndex.load(), nullptr);
    state.setProperty("palette", canvas.paletteIndex.load(), nullptr);
    // Each canvas setting is stored as a double under its own key through its member pointer.
    for (const auto& setting : lirn::kCanvasSettings)
        state.setProperty(setting.key, static_cast<double>((canvas.*setting.field).load()),
                          nullptr);
    state.setProperty("target", canvas.targetIndex.load(), nullptr);
    state.setProperty("auto", canvas.autoBars.load(), nullptr);
    state.setProperty("preset", presetName, nullptr);
    state.setProperty("tiles", tileList, nullptr);
    writeFilmLook(state, look);
}

void LirnEditor::readState()
{
    // The tree is copied under the lock and then applied with the lock released, so nothing below
    // holds stateLock.
    juce::ValueTree state;
    {
        const juce::ScopedLock sl(processor.stateLock);
        state = processor.state.createCopy();
    }
    // A new instance gets the "control room" preset; jmax turns a negative findPreset result into
    // preset 0.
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
    // Called once autoBars holds its restored value.
    showAutoMode();

    auto look = readFilmLook(state);
    // Environment overrides go on top of the stored look before the processor takes it.
    applyFilmLookEnv(look);
    processor.setFilmLook(look);

    // A missing preset reads as "custom" and missing tiles as "1"; fitTiles then fits the list to
    // the restored layout.
    presetName = lirn::presetAlias(state.getProperty("preset", "custom").toString());
    tiles = lirn::fitTiles(parseIdList(state.getProperty("tiles", "1").toString()),
                           canvas.layoutIndex.load());
    // Sent only after the tiles are fitted to the layout.
    sendTiles();
    colourButtons(canvas.paletteIndex.load());
    repaint();
}
