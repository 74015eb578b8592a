// The film look in the processor's state tree.
#include "FilmLookState.h"

#include "CanvasSettings.h"

namespace lirn
{
namespace
{
// The keys in the order of the look's fields.
const char* const kTemplateKey = "filmTemplate";
const char* const kTitleKey = "filmTitle";
const char* const kArtistKey = "filmArtist";
const char* const kArtKey = "filmArt";
const char* const kMarkKey = "filmMark";
const char* const kAlphaKey = "filmArtAlpha";
} // namespace

// Returns true at the first of the six keys present, so a tree that stored even one field counts;
// a tree with none of them gives false.
bool hasFilmLook(const juce::ValueTree& state)
{
    for (const auto* key : { kTemplateKey, kTitleKey, kArtistKey, kArtKey, kMarkKey, kAlphaKey })
        if (state.hasProperty(key))
            return true;
    return false;
}

LirnProcessor::FilmLook readFilmLook(const juce::ValueTree& state)
{
    LirnProcessor::FilmLook look;
    // A stored template outside 0 to 3 is pulled into range, so 7 reads back as 3, and a missing
    // key gives 0.
    look.templateIndex = storedInt(state[kTemplateKey], 0, 3, 0);
    look.title = state[kTitleKey].toString();
    look.artist = state[kArtistKey].toString();
    look.artPath = state[kArtKey].toString();
    look.showMark = storedInt(state[kMarkKey], 0, 1, 0) != 0;
    look.artAlpha = storedFloat(state[kAlphaKey], 0.0f, 1.0f, 1.0f);
    return look;
}

void writeFilmLook(juce::ValueTree& state, const LirnProcessor::FilmLook& look)
{
    state.setProperty(kTemplateKey, look.templateIndex, nullptr);
    state.setProperty(kTitleKey, look.title, nullptr);
    state.setProperty(kArtistKey, look.artist, nullptr);
    state.setProperty(kArtKey, look.artPath, nullptr);
    // The mark goes in as a bool and is read back through storedInt as 0 or 1.
    state.setProperty(kMarkKey, look.showMark, nullptr);
    // Stored as a double, the floating type a juce::var holds; readFilmLook narrows it back to
    // float in 0 to 1.
    state.setProperty(kAlphaKey, static_cast<double>(look.artAlpha), nullptr);
}

} // namespace lirn
