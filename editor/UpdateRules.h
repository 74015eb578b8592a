#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace lirn
{

/** The newest release seen by the update check. */
struct UpdateInfo
{
    juce::String version, macUrl, winUrl, page, notes;
};

/** Asking again sooner than this after the last check uses the cached answer instead. */
constexpr juce::int64 kUpdateCacheMs = 21'600'000;

/** True when dotted version `a` is newer than `b`, comparing the first three parts as numbers
    (missing or non-numeric parts count as 0). */
bool versionIsNewer(const juce::String& a, const juce::String& b);

/** A time stored as decimal milliseconds; 0 for anything else (so a damaged value means the
    last check is long past). */
juce::int64 storedMillis(const juce::String& text);

/** A version as answers name it: one to four numbers of at most five digits, joined by dots. */
bool isVersion(const juce::String& text);

/** An answer's text parsed through the guarded JSON parser; an error unless it is an object
    whose "version", when it has one or its "ok" is true, is a version. */
std::optional<juce::var> parseUpdateAnswer(const juce::String& text);

/** The release an answer announces: only an object whose "ok" is true and whose "version" is a
    version has one. */
std::optional<UpdateInfo> releaseFrom(const juce::var& answer);

/** Whether a release is worth offering: newer than `current` and not the skipped version. */
bool offersUpdate(const UpdateInfo& release, const juce::String& skipVersion,
                  const juce::String& current);

/** Whether a check must ask the network rather than use the cache: when asked by hand, when
    the cached answer names a version newer than `current`, when six hours have passed since
    `lastCheckMs`, or when the last check lies in the future (a clock set back since). */
bool updateRequestDue(bool manual, const std::optional<juce::var>& cached, juce::int64 lastCheckMs,
                      juce::int64 nowMs, const juce::String& current);

/** The request for an endpoint base such as "https://example.com": https with a host, or http
    to this computer (127.0.0.1, [::1], localhost), nothing after the host but a path. Empty
    when `base` is anything else, so no request is made. */
juce::URL updateRequestUrl(const juce::String& base, const juce::String& current);

/** Where the UPDATE menu's items lead on Linux, the download items too (the answer offers
    installers for other systems only): the release page when it is an https URL with a host,
    else `productPage`. The result is ready to be opened. */
juce::String releasePageOf(const UpdateInfo& release, const juce::String& productPage);

} // namespace lirn
