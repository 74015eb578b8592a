/*
 * Exercises the update check's rules as plain functions, called directly without an editor, server
 * or clock: how two versions compare and what counts as a version, which JSON answers parse and
 * when one announces a release, when a request is due given a cached answer and the time of the
 * last check, which base addresses a request may go to, and which release page gets opened. The
 * current time is passed in as a fixed number, so every case's outcome rests only on its own
 * values.
 */
#include "UpdateRules.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr juce::int64 kHourMs = 3'600'000;
} // namespace

TEST(UpdateRules, VersionsCompareByTheirFirstThreeNumbers)
{
    struct Case
    {
        const char *a, *b;
        bool newer;
    };
    for (const auto& c :
         { Case { "1.2", "1.1.9", true }, Case { "1.1.2", "1.1.2", false },
           Case { "2", "1.9.9", true }, Case { "1.1.10", "1.1.9", true },
           Case { "1.1.9", "1.1.10", false }, Case { "1.1.2.9", "1.1.2", false },
           Case { "1.x.5", "1.0.4", true }, Case { "1.2a", "1.1", false },
           Case { "", "0.0.0", false }, Case { "banana", "1.1.2", false },
           Case { "99999999999999999999.0", "1.1.2", true }, Case { "-2.0", "1.0", false } })
        EXPECT_EQ(lirn::versionIsNewer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

TEST(UpdateRules, AVersionIsShortDigitsAndDotsOrTheAnswerIsMalformed)
{
    // Accepted: one to four parts of up to five digits each; the rejects below include five parts
    // ("1.2.3.4.5") and a six-digit part ("123456").
    for (const char* version : { "1", "1.2.0", "10.20.30.40", "99999.0.0", "0.0.0.0" })
    {
        EXPECT_TRUE(lirn::isVersion(version)) << version;
        // A well-formed version makes the whole answer parse.
        EXPECT_TRUE(
            lirn::parseUpdateAnswer(R"({"ok":true,"version":")" + juce::String(version) + "\"}"))
            << version;
    }
    // A valid version followed by 60 kB of text must be refused outright, not cut back to its
    // valid start.
    const juce::String longTail = "9.9.9" + juce::String::repeatedString("x", 60 * 1024);
    for (const juce::String& version :
         { juce::String(), juce::String("."), juce::String("1."), juce::String(".1"),
           juce::String("1..2"), juce::String("1.2.3.4.5"), juce::String("123456"),
           juce::String("1.2a"), juce::String("v1.2"), juce::String(" 1.2"), juce::String("1.2 "),
           juce::String("-1"), juce::String(juce::CharPointer_UTF8("\xef\xbc\x91.2")), longTail })
    {
        EXPECT_FALSE(lirn::isVersion(version)) << version.substring(0, 12);
        // The answer as a whole is refused, whether it announces the release or not.
        for (const char* ok : { "true", "false" })
            EXPECT_FALSE(lirn::parseUpdateAnswer("{\"ok\":" + juce::String(ok) + ",\"version\":\"" +
                                                 version + "\"}"))
                << version.substring(0, 12);
    }
    // An answer with ok true has to carry a version.
    EXPECT_FALSE(lirn::parseUpdateAnswer(R"({"ok":true})")) << "an announcement needs a version";
    // With ok false, the version may be left out.
    EXPECT_TRUE(lirn::parseUpdateAnswer(R"({"ok":false})")) << "a refusal does not";
    // A number in the version field still parses, unlike a malformed string.
    EXPECT_TRUE(lirn::parseUpdateAnswer(R"({"ok":true,"version":1.5})")) << "a number is too";
}

TEST(UpdateRules, OnlyAnOkObjectAnnouncesARelease)
{
    // A top-level array is not an answer.
    EXPECT_FALSE(lirn::parseUpdateAnswer("[1, 2]"));
    EXPECT_FALSE(lirn::parseUpdateAnswer("{\"ok\": true,"));
    // Seventy levels of nested brackets are refused even though they are balanced.
    EXPECT_FALSE(lirn::parseUpdateAnswer(std::string(70, '[') + std::string(70, ']')));
    // A body past 64 kB is refused although it is a well-formed object.
    EXPECT_FALSE(lirn::parseUpdateAnswer("{\"notes\":\"" + std::string(64 * 1024, 'x') + "\"}"));

    // These parse, but none announces a release: ok is missing, false, or a string instead of
    // true.
    for (const char* refused : { R"({"version":"1.2.0"})", R"({"ok":false,"version":"1.2.0"})",
                                 R"({"ok":"yes please","version":"1.2.0"})" })
    {
        const auto answer = lirn::parseUpdateAnswer(refused);
        ASSERT_TRUE(answer) << refused;
        EXPECT_FALSE(lirn::releaseFrom(*answer)) << refused;
    }

    const auto answer = lirn::parseUpdateAnswer(
        R"({"ok":true,"version":"1.2.0","mac_url":"m","win_url":"w","page":"p","notes":"n"})");
    ASSERT_TRUE(answer);
    const auto release = lirn::releaseFrom(*answer);
    ASSERT_TRUE(release);
    // Joining the fields checks in one comparison that each value landed in its own member.
    EXPECT_EQ(release->version + release->macUrl + release->winUrl + release->page + release->notes,
              "1.2.0mwpn");
    // offersUpdate(release, skipped, running): offered only when the release is newer than the
    // running version and is not the skipped one.
    EXPECT_TRUE(lirn::offersUpdate(*release, "", "1.1.2"));
    EXPECT_FALSE(lirn::offersUpdate(*release, "1.2.0", "1.1.2"));
    EXPECT_FALSE(lirn::offersUpdate(*release, "", "1.2.0"));
}

TEST(UpdateRules, TheCacheServesForSixHoursUnlessItNamesANewerVersion)
{
    // A fixed time, so each case's age is exact and does not depend on the clock.
    const juce::int64 now = 1'800'000'000'000;
    const auto current = lirn::parseUpdateAnswer(R"({"ok":true,"version":"1.1.2"})");
    // ok is false, yet the cached version is newer than the running 1.1.2, and the case below
    // shows that makes a request due even one millisecond after the last.
    const auto newer = lirn::parseUpdateAnswer(R"({"ok":false,"version":"1.2.0"})");
    struct Case
    {
        bool manual;
        const std::optional<juce::var>* cached;
        juce::int64 last;
        bool due;
    };
    const std::optional<juce::var> none;
    // At exactly six hours a request is due and one millisecond earlier it is not; a last time of
    // 0, one in the future, or a manual check is due; with no cached answer, five hours is still
    // not due.
    for (const auto& c :
         { Case { false, &current, now - 5 * kHourMs, false },
           Case { false, &none, now - 5 * kHourMs, false },
           Case { false, &current, now - 6 * kHourMs + 1, false },
           Case { false, &current, now - 6 * kHourMs, true },
           Case { false, &current, now - 7 * kHourMs, true },
           Case { true, &current, now - 1, true }, Case { false, &newer, now - 1, true },
           Case { false, &current, 0, true }, Case { false, &current, now + kHourMs, true } })
        EXPECT_EQ(lirn::updateRequestDue(c.manual, *c.cached, c.last, now, "1.1.2"), c.due)
            << (now - c.last) << " ms ago, manual " << c.manual;

    // Surrounding spaces are trimmed; anything damaged reads as 0, which the cases above show
    // counts as due.
    EXPECT_EQ(lirn::storedMillis(" 1800000000000 "), now);
    for (const char* damaged : { "", "-5", "12abc", "1e9", "9999999999999999999999" })
        EXPECT_EQ(lirn::storedMillis(damaged), 0) << damaged;
}

TEST(UpdateRules, RequestsGoOnlyToHttpsOrThisComputer)
{
    // The path and query every valid base gets appended to.
    const std::string query = "/wp-json/qnm/v1/plugin/version?product=lirn&v=1.1.2&os=linux";
    struct Case
    {
        const char* base;
        std::string url; // empty: no request
    };
    const Case cases[] = {
        { "https://updates.example.com", "https://updates.example.com" + query },
        { "https://updates.example.com/", "https://updates.example.com" + query },
        { "HTTPS://example.com:8443/api/", "https://example.com:8443/api" + query },
        { "http://127.0.0.1:8080", "http://127.0.0.1:8080" + query },
        { "http://localhost", "http://localhost" + query },
        { "http://[::1]:9000", "http://[::1]:9000" + query },
        { "", "" },
        { "http://example.com", "" },
        { "http://127.0.0.2", "" },
        { "ftp://example.com", "" },
        { "file:///etc/passwd", "" },
        { "https://", "" },
        { "https://example.com:http/", "" },
        { "https://example.com/a b", "" },
        { "https://example.com?x=1", "" },
        { "https://user@example.com", "" },
        { "https://$(id).example.com", "" },
    };
    // toString(true) includes the parameters; a refused base gives an empty URL, which prints as
    // "".
    for (const auto& c : cases)
        EXPECT_EQ(lirn::updateRequestUrl(c.base, "1.1.2").toString(true).toStdString(), c.url)
            << c.base;
}

TEST(UpdateRules, TheReleasePageIsOpenedOnlyWhenItIsHttps)
{
    // The fallback page the caller passes in, returned whenever the release's page is not https.
    const char* product = "https://quenmoor.com/plugins/lirn";
    struct Case
    {
        const char *page, *opened;
    };
    for (const auto& c :
         { Case { "https://example.com/1.2.0", "https://example.com/1.2.0" }, Case { "", product },
           Case { "javascript:alert(1)", product }, Case { "file:///home", product },
           Case { "http://example.com", product } })
    {
        // Only page is filled in; releasePageOf looks at nothing else of the release here.
        lirn::UpdateInfo release;
        release.page = c.page;
        EXPECT_EQ(lirn::releasePageOf(release, product), c.opened) << c.page;
    }
}
