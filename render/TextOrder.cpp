/*
 * Reorders a string for drawing by turning it into code points, running FriBidi's
 * logical-to-visual reordering, and rebuilding a string from the reordered code points; empty
 * input, or a failed call, returns the text unchanged.
 */
#include "TextOrder.h"

#include <fribidi.h>

#include <vector>

namespace lirn
{

juce::String visualOrder(const juce::String& text)
{
    std::vector<FriBidiChar> logical;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        logical.push_back(static_cast<FriBidiChar>(p.getAndAdvance()));
    if (logical.empty())
        return text;
    std::vector<FriBidiChar> visual(logical.size() + 1, 0);
    // FRIBIDI_PAR_ON lets the first strong character set the paragraph direction.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi_log2vis(logical.data(), static_cast<FriBidiStrIndex>(logical.size()), &direction,
                        visual.data(), nullptr, nullptr, nullptr) == 0)
        return text;
    juce::String out;
    for (size_t i = 0; i < logical.size(); ++i)
        out += static_cast<juce::juce_wchar>(visual[i]);
    return out;
}

} // namespace lirn
