#pragma once

#include <juce_core/juce_core.h>

namespace lirn
{

/** `text` as an https URL with a host, every character outside a URL's own set percent-encoded;
    empty when it is anything else (another scheme, no host, a path, empty). */
juce::String httpsUrlForOpening(const juce::String& text);

/** Opens an https URL in the desktop's browser. xdg-open is started directly with the URL as
    its one argument, never through a shell. False when the URL is refused or nothing started. */
bool openUrl(const juce::String& text);

/** Opens an existing folder in the desktop's file manager, the same way. */
bool openFolder(const juce::File& folder);

} // namespace lirn
