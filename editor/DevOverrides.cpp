#include "DevOverrides.h"

#include <cstdlib>

std::optional<juce::String> environmentText(const char* name)
{
    if (const char* value = std::getenv(name))
        return juce::String::fromUTF8(value);
    return std::nullopt;
}

std::vector<int> parseIdList(const juce::String& text)
{
    std::vector<int> ids;
    for (const auto& token : juce::StringArray::fromTokens(text, ",", ""))
        ids.push_back(token.trim().getIntValue());
    return ids;
}
