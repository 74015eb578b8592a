#pragma once

#include <juce_core/juce_core.h>

namespace lirn
{

/** A line of text in the order its characters are drawn from left to right: runs of Hebrew or
    Arabic turned round by the bidirectional algorithm, Arabic letters in their joined forms, the
    paragraph's direction taken from its first strong character. Text without right-to-left
    characters comes back as it was. */
juce::String visualOrder(const juce::String& text);

} // namespace lirn
