/*
 * Decides everything about the update check from strings and numbers alone: no request, preference
 * or window is touched here. An answer is screened twice. parseUpdateAnswer accepts text only as a
 * JSON object whose version, when present or announced, has the strict version form. releaseFrom
 * then yields an UpdateInfo only when "ok" is true. versionIsNewer orders versions, and
 * offersUpdate and updateRequestDue build on it together with the skipped version and the cache
 * period. updateRequestUrl decides whether a configured base may be contacted and builds the
 * query, and releasePageOf picks the page the menu opens.
 */
#include "UpdateRules.h"

#include "ExternalOpen.h"
#include "GuardedJson.h"

namespace lirn
{
namespace
{
// The endpoint's path under its base URL.
const char* const kUpdatePath = "/wp-json/qnm/v1/plugin/version";
constexpr int kComparedParts = 3;
// An int64 holds every number of this many digits.
constexpr int kMaxStoredDigits = 18;
// Parts are compared up to this value, so an answer's endless digits cannot overflow.
constexpr juce::int64 kLargestPart = 1'000'000'000;
// Only these hosts may be reached over plain http.
const char* const kLoopbackHosts[] = { "127.0.0.1", "[::1]", "localhost" };

// A missing index reads as an empty string, which passes containsOnly and gives 0. A part such as
// "3b" also gives 0.
juce::int64 versionPart(const juce::StringArray& parts, int index)
{
    const auto part = parts[index].trim();
    if (! part.containsOnly("0123456789"))
        return 0;
    juce::int64 value = 0;
    for (auto p = part.getCharPointer(); ! p.isEmpty(); ++p)
        value = juce::jmin(kLargestPart, value * 10 + (*p - '0'));
    return value;
}

// Versions: at most this many numbers of at most this many digits.
constexpr int kMaxVersionParts = 4;
constexpr int kMaxVersionDigits = 5;

// A missing "ok" counts as false.
bool announces(const juce::var& answer)
{
    return static_cast<bool>(answer.getProperty("ok", false));
}

// Letters, digits, dots and hyphens only. A colon, an @ or brackets fail, so a non-loopback host
// must be a plain name or dotted address.
bool isHostName(const juce::String& host)
{
    return host.isNotEmpty() &&
           host.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-");
}

// Case-insensitive, so "LocalHost" matches. "[::1]" is matched with its brackets, as it appears in
// the authority.
bool isLoopback(const juce::String& host)
{
    for (const auto* loopback : kLoopbackHosts)
        if (host.equalsIgnoreCase(loopback))
            return true;
    return false;
}
} // namespace

// For example, "1.10" against "1.9.3": the first parts tie at 1, then 10 > 9, so it is newer.
// Numeric comparison is what keeps 10 above 9.
bool versionIsNewer(const juce::String& a, const juce::String& b)
{
    const auto partsA = juce::StringArray::fromTokens(a, ".", "");
    const auto partsB = juce::StringArray::fromTokens(b, ".", "");
    for (int i = 0; i < kComparedParts; ++i)
    {
        const auto x = versionPart(partsA, i), y = versionPart(partsB, i);
        if (x != y)
            return x > y;
    }
    // All three parts equal is not newer, so an answer naming the running version offers nothing.
    return false;
}

juce::int64 storedMillis(const juce::String& text)
{
    // At most 18 digits always fits an int64. A sign, an exponent, spaces inside or an empty value
    // give 0.
    const auto digits = text.trim();
    if (digits.isEmpty() || digits.length() > kMaxStoredDigits ||
        ! digits.containsOnly("0123456789"))
        return 0;
    return digits.getLargeIntValue();
}

bool isVersion(const juce::String& text)
{
    // parts counts dots plus one and digits counts the current run. "1..2" fails at the second
    // dot, "123456" at its sixth digit, and "1.2.3.4.5" at its fourth dot.
    int parts = 1, digits = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '.')
        {
            if (digits == 0 || ++parts > kMaxVersionParts)
                return false;
            digits = 0;
        }
        else if (c < '0' || c > '9' || ++digits > kMaxVersionDigits)
        {
            return false;
        }
    }
    // Also rejects an empty string and a trailing dot.
    return digits > 0;
}

std::optional<juce::var> parseUpdateAnswer(const juce::String& text)
{
    auto parsed = parseGuardedJson(text);
    // JUCE calls arrays objects too; only a real object is an answer.
    if (! parsed.ok() || parsed.value.getDynamicObject() == nullptr)
        return std::nullopt;
    // A version becomes part of a preference's name: a malformed one spoils the whole answer.
    const auto& object = parsed.value;
    // An object with neither "version" nor a true "ok", such as {"ok": false}, is accepted.
    // releaseFrom later finds no release in it.
    if ((object.hasProperty("version") || announces(object)) &&
        ! isVersion(object.getProperty("version", {}).toString()))
        return std::nullopt;
    return parsed.value;
}

std::optional<UpdateInfo> releaseFrom(const juce::var& answer)
{
    // Checked again here because any var may be passed, including a cached answer.
    if (answer.getDynamicObject() == nullptr || ! announces(answer) ||
        ! isVersion(answer.getProperty("version", {}).toString()))
        return std::nullopt;
    // Absent keys become empty strings, which later disables the matching download item.
    const auto text = [&answer](const char* key) { return answer.getProperty(key, {}).toString(); };
    return UpdateInfo { text("version"), text("mac_url"), text("win_url"), text("page"),
                        text("notes") };
}

bool offersUpdate(const UpdateInfo& release, const juce::String& skipVersion,
                  const juce::String& current)
{
    // The skip is an exact text match, so skipping "1.4.0" still offers "1.4.1".
    return versionIsNewer(release.version, current) && release.version != skipVersion;
}

bool updateRequestDue(bool manual, const std::optional<juce::var>& cached, juce::int64 lastCheckMs,
                      juce::int64 nowMs, const juce::String& current)
{
    const bool newerCached =
        cached && versionIsNewer(cached->getProperty("version", {}).toString(), current);
    // A clock set back makes since negative. For example, a stamp 21,600,000 ms old (the cache
    // period) is due exactly at that point.
    const juce::int64 since = nowMs - lastCheckMs;
    return manual || newerCached || since < 0 || since >= kUpdateCacheMs;
}

juce::URL updateRequestUrl(const juce::String& base, const juce::String& current)
{
    const auto text = base.trim();
    const bool https = text.startsWithIgnoreCase("https://");
    if (! https && ! text.startsWithIgnoreCase("http://"))
        return {};
    const auto rest = text.fromFirstOccurrenceOf("://", false, false);
    // Queries, fragments, whitespace, quotes and backslashes anywhere after the scheme are
    // refused, so only a path can follow the authority.
    if (rest.containsAnyOf("?#") || rest.containsAnyOf(" \t\r\n\"'\\"))
        return {};
    const auto authority = rest.upToFirstOccurrenceOf("/", false, false);
    const auto path = rest.fromFirstOccurrenceOf("/", true, false).trimCharactersAtEnd("/");
    // A bracketed IPv6 host keeps its colons; a port follows the last one outside brackets.
    const int portColon = authority.lastIndexOfChar(':');
    // In "[::1]:8443" the last colon comes after the ']', so a port is split off. In "[::1]" it
    // lies before it, so the brackets stay whole. With no colon both sides are -1 and no port is
    // found.
    const bool hasPort = portColon > authority.lastIndexOfChar(']');
    const auto host = hasPort ? authority.substring(0, portColon) : authority;
    const auto port = hasPort ? authority.substring(portColon + 1) : juce::String();
    // "host:" and "host:80a" are refused.
    if (hasPort && (port.isEmpty() || ! port.containsOnly("0123456789")))
        return {};
    const bool loopback = isLoopback(host);
    // Plain http is allowed only for loopback hosts. Loopback hosts also skip the host-name test,
    // which lets "[::1]" through.
    if (! loopback && (! https || ! isHostName(host)))
        return {};

    // The scheme is lowercased and the authority kept as given. The query always carries the
    // product, the running version and the system.
    return juce::URL(text.upToFirstOccurrenceOf("://", true, false).toLowerCase() + authority +
                     path + kUpdatePath)
        .withParameter("product", "lirn")
        .withParameter("v", current)
        .withParameter("os", "linux");
}

juce::String releasePageOf(const UpdateInfo& release, const juce::String& productPage)
{
    // When the release page gives an empty result, the product page is tried. If both are empty,
    // the result is empty.
    const auto page = httpsUrlForOpening(release.page);
    return page.isNotEmpty() ? page : httpsUrlForOpening(productPage);
}

} // namespace lirn
