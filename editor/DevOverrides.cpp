/*
 * Reads developer input: a comma-separated list of integer ids, and LIRN_FILM_LOOK split on "|"
 * into the fields of a film look.
 */
#include "DevOverrides.h"

std::vector<int> parseIdList(const juce::String& text)
{
    std::vector<int> ids;
    for (const auto& token : juce::StringArray::fromTokens(text, ",", ""))
        ids.push_back(token.trim().getIntValue());
    return ids;
}

void applyFilmLookEnv(LirnProcessor::FilmLook& look)
{
    const auto text = lirn::environmentText("LIRN_FILM_LOOK");
    if (! text)
        return;
    const auto fields = juce::StringArray::fromTokens(*text, "|", "");
    // A field past the last token reads as empty, so "2|Title" leaves the artist and artwork empty
    // and the mark off.
    const auto field = [&fields](int i) { return i < fields.size() ? fields[i] : juce::String(); };
    look.templateIndex = field(0).getIntValue();
    look.title = field(1);
    look.artist = field(2);
    look.artPath = field(3);
    look.showMark = field(4).getIntValue() != 0;
    // An empty sixth field keeps the opacity the look already had.
    if (field(5).isNotEmpty())
        look.artAlpha = field(5).getFloatValue();
}
