#pragma once

namespace lirn
{

/** Sends the JACK library's error and information messages nowhere, for the whole program.
    Without a JACK server, every probe of JACK as devices are listed (JUCE's JACK device type,
    ALSA's "jack" device) prints lines of "jack server is not running" that mean nothing to a
    user who does not run JACK. JUCE's JACK device does the same once it has a server. Does
    nothing where the library is not installed. */
void muteJackMessages();

} // namespace lirn
