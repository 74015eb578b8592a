/*
 * Splits text into runs of characters drawn in one font family, using fontconfig. For each
 * character, primaryHas checks whether the primary family's best match covers it; if not,
 * familyWith takes the first family in fontconfig's sorted list that covers it. Answers are cached
 * per (primary family, character) under one mutex. Neighbouring characters with the same answer
 * merge into one run, and whitespace joins the run before it.
 */
#include "FontFallback.h"

#include "OutsideText.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <mutex>

namespace lirn
{
namespace
{
// These deleters let unique_ptr destroy fontconfig patterns and font sets on every return path.
struct PatternFree
{
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetFree
{
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;
using FontSet = std::unique_ptr<FcFontSet, FontSetFree>;

// The families fontconfig offers for a character, best first; the first that has it wins.
juce::String familyWith(FcChar32 c)
{
    Pattern wanted(FcPatternCreate());
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, c);
    FcPatternAddCharSet(wanted.get(), FC_CHARSET, set);
    FcCharSetDestroy(set);
    FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    // FcFalse keeps every font in the sorted list, not only those that add coverage.
    FontSet fonts(FcFontSort(nullptr, wanted.get(), FcFalse, nullptr, &result));
    if (fonts == nullptr)
        return {};
    for (int i = 0; i < fonts->nfont; ++i)
    {
        FcCharSet* has = nullptr;
        FcChar8* family = nullptr;
        // A font counts only if it reports both a charset containing c and a family name.
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch &&
            FcCharSetHasChar(has, c) &&
            FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            return outsideText(reinterpret_cast<const char*>(family));
    }
    // No font has c, so the empty family leaves the character with the primary family.
    return {};
}

// The primary family's characters, as fontconfig knows its best match.
bool primaryHas(const juce::String& family, FcChar32 c)
{
    Pattern wanted(FcNameParse(reinterpret_cast<const FcChar8*>(family.toRawUTF8())));
    FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    // The primary family is judged by whatever font fontconfig substitutes for its name.
    Pattern match(FcFontMatch(nullptr, wanted.get(), &result));
    FcCharSet* has = nullptr;
    return match != nullptr &&
           FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &has) == FcResultMatch &&
           FcCharSetHasChar(has, c);
}
} // namespace

std::vector<FontRun> fontRuns(const juce::String& text, const juce::String& primaryFamily)
{
    // fontconfig's lookups are slow and its configuration is shared: one caller at a time, and
    // each character looked up once.
    static std::mutex lock;
    static std::map<std::pair<juce::String, FcChar32>, juce::String> known;
    const std::lock_guard<std::mutex> held(lock);
    // If fontconfig cannot start, the whole text becomes one run in the primary family.
    if (! FcInit())
        return { { 0, text.length(), {} } };

    std::vector<FontRun> runs;
    int index = 0;
    // index counts characters, not UTF-8 bytes, so run starts and lengths are character positions.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++index)
    {
        const auto c = static_cast<FcChar32>(p.getAndAdvance());
        juce::String family;
        if (! juce::CharacterFunctions::isWhitespace(static_cast<juce::juce_wchar>(c)))
        {
            const auto key = std::make_pair(primaryFamily, c);
            auto found = known.find(key);
            // The cache is never cleared, so each pair is looked up once per process.
            if (found == known.end())
                found =
                    known
                        .emplace(key, primaryHas(primaryFamily, c) ? juce::String() : familyWith(c))
                        .first;
            family = found->second;
        }
        else if (! runs.empty())
            family = runs.back().family; // a space goes with the run it is in
        // For example, "ab c" with every character in the primary family gives the single run {0,
        // 4, ""}.
        if (! runs.empty() && runs.back().family == family)
            ++runs.back().length;
        else
            runs.push_back({ index, 1, family });
    }
    return runs;
}

} // namespace lirn
