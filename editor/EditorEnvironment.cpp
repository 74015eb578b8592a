// Start-up overrides from the environment, for developers and scripted runs.
#include "DevOverrides.h"
#include "Editor.h"

void LirnEditor::applyDeveloperOverrides()
{
    const auto tileText = lirn::environmentText("LIRN_TILES");
    // Without LIRN_TILES the function returns here, so LIRN_LAYOUT and LIRN_PALETTE on their own
    // change nothing.
    if (! tileText)
        return;
    const auto ids = parseIdList(*tileText);
    tiles = ids;
    // The layout comes from the number of ids unless LIRN_LAYOUT names one, and that value is
    // clamped.
    int layout = lirn::layoutForTileCount(static_cast<int>(ids.size()));
    if (const auto layoutText = lirn::environmentText("LIRN_LAYOUT"))
        layout = lirn::clampLayoutIndex(layoutText->getIntValue());
    applyLayout(layout);
    // The ids are written again after the layout is applied, over as many entries as both lists
    // hold, so they stay at the front whatever length the layout leaves.
    const size_t shared = juce::jmin(tiles.size(), ids.size());
    for (size_t i = 0; i < shared; ++i)
        tiles[i] = ids[i];
    if (const auto paletteText = lirn::environmentText("LIRN_PALETTE"))
        setPalette(paletteText->getIntValue());
    presetName = "debug";
}

void LirnEditor::startFilmFromEnvironment()
{
    const auto env = lirn::environmentText("LIRN_FILM");
    if (! env)
        return;
    // Film formats run from 0 to 3, so larger or negative values are clamped.
    const int format = juce::jlimit(0, 3, env->getIntValue());
    // The delayed calls check this pointer, so they do nothing if the editor is gone by the time
    // they run.
    juce::Component::SafePointer<LirnEditor> safe(this);
    // One 10-second film without user action, for scripted checks.
    juce::Timer::callAfterDelay(2500,
                                [safe, format]
                                {
                                    if (safe != nullptr)
                                        safe->startFilm(format);
                                });
    // This fires 10 seconds after the film starts at 2.5 s, which ends the single 10-second film.
    juce::Timer::callAfterDelay(12500,
                                [safe]
                                {
                                    if (safe != nullptr)
                                        safe->processor.filmStopRequest = true;
                                });
}
