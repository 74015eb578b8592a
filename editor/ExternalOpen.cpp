/*
 * Turns text into a restricted https URL, or takes a folder path, and hands it to xdg-open as its
 * single argument through posix_spawnp, so no shell ever parses it. openUrl passes the text
 * through httpsUrlForOpening first and refuses anything that comes back empty. openFolder only
 * spawns for an existing directory. Spawned children go into a mutex-guarded list and are reaped
 * without blocking at the start of each later spawn.
 */
#include "ExternalOpen.h"

#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace lirn
{
namespace
{
constexpr const char* kOpener = "xdg-open";

// Characters a URL may carry as they are; everything else (quotes, '$', spaces, controls,
// non-ASCII) is percent-encoded so the browser gets one clean URL.
bool keepsAsIs(unsigned char c)
{
    // Only ASCII letters and digits are kept among alphanumerics; '%' is in the kept set, so
    // escapes already in the text pass through unchanged.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return juce::String("-._~:/?#[]@!&*+,;=%").containsChar(static_cast<juce::juce_wchar>(c));
}

juce::String percentEncoded(const juce::String& text)
{
    juce::String out;
    // Works on UTF-8 bytes, so each byte of a non-ASCII character gets its own escape: a space
    // becomes "%20", and a byte 0xC3 becomes "%C3".
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = static_cast<unsigned char>(*p);
        out += keepsAsIs(c) ? juce::String::charToString(c)
                            : "%" + juce::String::toHexString(static_cast<int>(c))
                                        .paddedLeft('0', 2)
                                        .toUpperCase();
    }
    return out;
}

// Children are reaped on the next call: no thread waits for them, and none outlives a plug-in.
std::mutex childrenLock;
std::vector<pid_t> children;

void reapFinished()
{
    for (auto it = children.begin(); it != children.end();)
        it = ::waitpid(*it, nullptr, WNOHANG) != 0 ? children.erase(it) : it + 1;
}

bool startOpener(const juce::String& argument)
{
    // The lock covers reaping and the push, so concurrent calls never touch children at the same
    // time.
    const std::lock_guard<std::mutex> hold(childrenLock);
    reapFinished();

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session: closing the app must not take the browser with it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    // argv points into the argument's UTF-8 buffer, which lives until this function returns, past
    // the spawn.
    char* const argv[] = { const_cast<char*>(kOpener), const_cast<char*>(argument.toRawUTF8()),
                           nullptr };
    pid_t pid = 0;
    // posix_spawnp looks xdg-open up on PATH; a nonzero result means nothing started and no pid is
    // kept.
    const int result = ::posix_spawnp(&pid, kOpener, nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (result != 0)
        return false;
    children.push_back(pid);
    return true;
}
} // namespace

juce::String httpsUrlForOpening(const juce::String& text)
{
    const auto url = text.trim();
    const juce::String scheme = "https://";
    if (! url.startsWithIgnoreCase(scheme))
        return {};
    const auto rest = url.substring(scheme.length());
    const int hostEnd = rest.indexOfAnyOf("/?#");
    const auto authority = hostEnd < 0 ? rest : rest.substring(0, hostEnd);
    const auto host = authority.upToFirstOccurrenceOf(":", false, false);
    const auto port = authority.fromFirstOccurrenceOf(":", false, false);
    // The host may hold only letters, digits, dots and hyphens, so user info with '@', bracketed
    // addresses and non-ASCII hosts are refused.
    if (host.isEmpty() || ! host.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789.-"))
        return {};
    // A colon must be followed by a digits-only port, so "example.org:" is refused.
    if (authority.containsChar(':') && (port.isEmpty() || ! port.containsOnly("0123456789")))
        return {};
    // Only what follows the authority is percent-encoded; the authority, already checked, is
    // copied as it is.
    return scheme + authority +
           percentEncoded(hostEnd < 0 ? juce::String() : rest.substring(hostEnd));
}

bool openUrl(const juce::String& text)
{
    const auto url = httpsUrlForOpening(text);
    return url.isNotEmpty() && startOpener(url);
}

bool openFolder(const juce::File& folder)
{
    // False for a path that is not an existing directory, without starting anything.
    return folder.isDirectory() && startOpener(folder.getFullPathName());
}

} // namespace lirn
