#include "DevOverrides.h"

std::vector<int> parseIdList(const juce::String& text)
{
    std::vector<int> ids;
    for (const auto& token : juce::StringArray::fromTokens(text, ",", ""))
        ids.push_back(token.trim().getIntValue());
    return ids;
}
