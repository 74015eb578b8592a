#include "JackMessages.h"

#include <dlfcn.h>

namespace lirn
{

namespace
{
using MessageFunction = void (*)(const char*);
using SetMessageFunction = void (*)(MessageFunction);

// The library's two message channels: errors, and information.
constexpr const char* kSetters[] = { "jack_set_error_function", "jack_set_info_function" };

void dropMessage(const char*) {}
} // namespace

void muteJackMessages()
{
    // Never unloaded: ALSA's plug-in and JUCE load this same library later, and share its
    // message functions.
    void* jack = dlopen("libjack.so.0", RTLD_LAZY);
    if (jack == nullptr)
        return;
    for (const char* name : kSetters)
        if (auto set = reinterpret_cast<SetMessageFunction>(dlsym(jack, name)))
            set(dropMessage);
}

} // namespace lirn
