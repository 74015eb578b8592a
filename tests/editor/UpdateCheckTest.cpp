// The update check against a server on loopback that each test starts: what an answer changes,
// what it never changes, and when no request is made at all.
#include "AboutPanel.h"
#include "EditorRig.h"
#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace lirn::test;

namespace
{
// Milliseconds in one hour, 60 × 60 × 1000 = 3,600,000; the cache-age cases below are whole
// multiples of it, so 5 × kHourMs is 18,000,000 ms.
constexpr juce::int64 kHourMs = 3'600'000;
// The manual-check cases set this as the request timeout, so the case whose server never answers
// gives up after about a second of ticking.
constexpr int kShortTimeoutMs = 1000;
// An answer that announces 1.2.0, above the 1.1.2 the requests report as running, with two
// download links, a release page and two lines of notes; several tests use it as the body a newer
// release returns.
const char* const kNewer =
    R"({"ok":true,"version":"1.2.0","mac_url":"https://example.com/lirn.pkg",)"
    R"("win_url":"https://example.com/lirn.exe","page":"https://example.com/lirn/1.2.0",)"
    R"("notes":"faster\nsharper"})";

// Runs the editor's update tick, as its timer would, until the awaited answer is in.
int tickUntilAnswered(LirnEditor& e)
{
    // Counts the passes actually made; a caller compares it with 1 to tell a request that finished
    // at once from one the editor kept ticking past.
    int ticks = 0;
    // Stops once awaiting() turns false, or after 1000 passes; with the 10 ms sleep that caps the
    // wait near ten seconds, so a request that never settles fails the checks that follow instead
    // of hanging the test.
    for (; e.updates.awaiting() && ticks < 1000; ++ticks)
    {
        // The tick is where a finished background request is taken up and applied; without it no
        // answer would reach the bar or the preferences.
        e.updates.tick();
        // Gives the request's own thread time to run between ticks.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Returns 0 when nothing was awaited to begin with.
    return ticks;
}

// A home of its own, with the update preferences a test starts from, shared with its editors.
struct UpdateHome
{
    // Stores the loopback server's base address before any editor exists, so an editor built
    // afterwards reads it when it is constructed; home is declared before prefs, so it is built
    // first and the preferences are opened inside it.
    explicit UpdateHome(const std::string& base)
    {
        prefs->file.setValue("updateUrl", juce::String(base));
    }

    // Declared first, so it is constructed before prefs and destroyed after it.
    FreshHome home;
    // A SharedResourcePointer shares one instance with every other holder while any holder lives,
    // so the editors a test builds read and write the same LirnPrefs the test does.
    juce::SharedResourcePointer<LirnPrefs> prefs;
};
} // namespace

TEST(UpdateCheck, ANewerVersionShowsUpdateAndFlashesOnce)
{
    // Every request to this server gets kNewer back.
    LoopbackHttpServer server(kNewer);
    UpdateHome home(server.base());
    {
        // The test never calls checkForUpdate here; building the editor is enough to start the
        // first request.
        EditorRig rig;
        auto& e = *rig.editor;
        tickUntilAnswered(e);
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        // Only the request line is compared, cut at the first CRLF: it carries the product, the
        // running version 1.1.2 and the platform in the query.
        EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")),
                  "GET /wp-json/qnm/v1/plugin/version?product=lirn&v=1.1.2&os=linux HTTP/1.1");
        EXPECT_NE(requests[0].find("\r\nAccept: application/json\r\n"), std::string::npos);
        EXPECT_NE(requests[0].find("\r\nUser-Agent: LIRN/1.1.2\r\n"), std::string::npos);

        // One answer drives all of these: the updater's state, the bar's button, the flash and the
        // status text.
        EXPECT_TRUE(e.updates.available());
        EXPECT_TRUE(e.bar.updateButton.isVisible());
        EXPECT_EQ(e.updates.release().version, "1.2.0");
        EXPECT_EQ(e.bar.flashText(), "LIRN 1.2.0 is available, click UPDATE");
        EXPECT_EQ(e.updates.status(), "1.2.0 available");
        // This key records that 1.2.0 has been announced once; the second editor below finds it
        // and shows the update without flashing it.
        EXPECT_TRUE(home.prefs->file.getBoolValue("noticed_1.2.0"));
    }
    // A newer cached version asks again at the next start; the answer is shown, not flashed.
    EditorRig rig;
    auto& e = *rig.editor;
    tickUntilAnswered(e);
    // The cached answer names a version newer than the running one, so the second editor asks
    // again despite the recent check, bringing the count to 2.
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_TRUE(e.bar.updateButton.isVisible());
    EXPECT_EQ(e.bar.flashText(), "");
}

TEST(UpdateCheck, AnswersWithNothingToOfferChangeNothingAndAManualCheckSaysWhy)
{
    // silent makes the server accept the request and never answer; skipVersion is stored before
    // the editor starts; report is the flash the manual check ends with; cached says whether
    // updateJson is written; status is the HTTP status line sent.
    struct Case
    {
        const char* name;
        std::string body;
        bool silent;
        const char* skipVersion;
        const char* report;
        bool cached;
        std::string status = "200 OK";
    };
    // Only bodies that parse as an answer at status 200 are cached: the same version, the skipped
    // version and ok false; unreadable bodies, no answer and any other status leave updateJson
    // unset.
    const Case cases[] = {
        { "same version", R"({"ok":true,"version":"1.1.2"})", false, "", "LIRN 1.1.2 is up to date",
          true },
        { "skipped version", kNewer, false, "1.2.0",
          "nothing new but LIRN 1.2.0, which you skipped", true },
        { "ok false", R"({"ok":false,"version":"1.2.0"})", false, "",
          "update check failed: the update server had no release to offer", true },
        { "malformed", R"({"ok":true,"version":"1.2.0")", false, "",
          "update check failed: the answer could not be read", false },
        { "1 MB", R"({"ok":true,"version":"1.2.0","notes":")" + std::string(1 << 20, 'x') + "\"}",
          false, "", "update check failed: the answer could not be read", false },
        { "never answers", kNewer, true, "",
          "update check failed: no answer from the update server", false },
        // Only a 200 is an answer, whatever the body of another status names.
        { "an error page naming a version", R"({"ok":true,"version":"9.9.9"})", false, "",
          "update check failed: the update server answered with status 500", false,
          "500 Internal Server Error" },
        { "a redirect", kNewer, false, "",
          "update check failed: the update server answered with status 302", false, "302 Found" },
        // A version is short digits and dots; this one would become a preference's name.
        { "a version with 60 kB after it",
          R"({"ok":true,"version":"9.9.9)" + std::string(60 * 1024, 'x') + "\"}", false, "",
          "update check failed: the answer could not be read", false },
        { "no version", R"({"ok":true})", false, "",
          "update check failed: the answer could not be read", false },
        { "not UTF-8", "{\"ok\":true,\"version\":\"1.2.0\",\"notes\":\"\xc3\"}", false, "",
          "update check failed: the answer could not be read", false },
    };
    // Each case gets its own server, home and editor, so no preference or cached answer carries
    // over to the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server(c.body, c.silent, c.status);
        UpdateHome home(server.base());
        // An empty string here means nothing is skipped.
        home.prefs->file.setValue("skipVersion", c.skipVersion);
        // A check a minute ago: the editor's own start asks nothing, the manual check does.
        home.prefs->file.setValue("lastUpdateCheck",
                                  juce::String(juce::Time::currentTimeMillis() - 60'000));
        EditorRig rig;
        auto& e = *rig.editor;
        // Set before checkForUpdate(true), the call that starts this case's request.
        e.updates.setTimeoutMs(kShortTimeoutMs);
        // true makes the check manual: it asks although a check ran a minute ago, and it reports
        // its outcome on the bar even when nothing is new.
        e.updates.checkForUpdate(true);
        // The flash is set by the call itself, before any tick runs.
        EXPECT_EQ(e.bar.flashText(), "checking for updates");
        const int ticks = tickUntilAnswered(e);
        // The silent server's request waits on its own thread while the editor ticks on.
        if (c.silent)
        {
            // More than one tick means tick() kept returning while the request was still open on
            // its thread.
            EXPECT_GT(ticks, 1);
        }
        // Exactly one request: the manual one, since the editor's start asked nothing.
        EXPECT_EQ(server.requests().size(), 1u);
        EXPECT_FALSE(e.updates.available());
        EXPECT_FALSE(e.bar.updateButton.isVisible());
        EXPECT_FALSE(home.prefs->file.getBoolValue("noticed_1.2.0"));
        EXPECT_EQ(e.bar.flashText(), c.report);
        // Matches the split described above the case table.
        EXPECT_EQ(home.prefs->file.containsKey("updateJson"), c.cached);
        // No noticed_ key of any version is written; the message cuts keys to 40 characters
        // because the 60 kB case's version would otherwise flood the output.
        for (const auto& key : home.prefs->file.getAllProperties().getAllKeys())
            EXPECT_FALSE(key.startsWith("noticed_")) << key.substring(0, 40);
    }
}

TEST(UpdateCheck, ClosingTheLastEditorCancelsTheRequestInFlight)
{
    // A silent server, so the request is still open when the editor goes.
    LoopbackHttpServer server(kNewer, true);
    UpdateHome home(server.base());
    auto rig = std::make_unique<EditorRig>();
    // The request starts while the editor is being built; nothing is stored to make it wait.
    ASSERT_TRUE(rig->editor->updates.awaiting());
    // Waits up to about five seconds for the request to reach the server, so the teardown below
    // happens while it is open and not before it was sent.
    for (int i = 0; i < 500 && server.requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.requests().size(), 1u);
    // The editor goes while its request waits on the server: the stream is cancelled and the
    // thread joined, so nothing is left running code or touching freed memory.
    rig.reset();
    // Waits up to about a second for the server to see the client close its connection.
    for (int i = 0; i < 100 && server.closedByClient() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Exactly one connection, the one the editor opened, was closed from the client side.
    EXPECT_EQ(server.closedByClient(), 1);
    // A cancelled request leaves nothing in the cache.
    EXPECT_FALSE(home.prefs->file.containsKey("updateJson"));
}

TEST(UpdateCheck, OnlyHttpsPagesOfAnAnswerAreOpened)
{
    // An empty base turns checks off; the answers below are handed to applyUpdateInfo directly.
    UpdateHome home("");
    EditorRig rig;
    auto& e = *rig.editor;
    juce::StringArray opened;
    // Replaces the updater's page opener, so URLs are recorded instead of launched, and the opener
    // reports success.
    e.updates.openWebPage = [&opened](const juce::String& url)
    {
        opened.add(url);
        return true;
    };
    struct Case
    {
        const char* page;
        const char* opened;
    };
    for (const auto& c :
         { Case { "javascript:alert(1)", AboutPanel::productPage },
           Case { "file:///etc/passwd", AboutPanel::productPage },
           Case { "/usr/bin/xterm", AboutPanel::productPage }, Case { "", AboutPanel::productPage },
           Case { "https://example.com/$(id)", "https://example.com/%24%28id%29" } })
    {
        // The object goes into a var at the applyUpdateInfo call, which holds it by reference
        // count, so it is never deleted by hand.
        auto* answer = new juce::DynamicObject();
        answer->setProperty("ok", true);
        answer->setProperty("version", "1.3.0");
        // Neither download link is https; as the expected list shows, items 1, 2 and 3 each open
        // the same page here.
        answer->setProperty("mac_url", "file:///etc/passwd");
        answer->setProperty("win_url", "javascript:alert(1)");
        // A page that is not https falls back to the product page; an https one is opened with $,
        // ( and ) percent-encoded as %24, %28 and %29.
        answer->setProperty("page", c.page);
        e.updates.applyUpdateInfo(juce::var(answer));
        opened.clear();
        for (const int item : { 1, 2, 3 })
            e.updates.applyMenuItem(item);
        EXPECT_EQ(opened.joinIntoString(" "),
                  juce::StringArray({ c.opened, c.opened, c.opened }).joinIntoString(" "))
            << c.page;
    }
    // The flash the last download item left, naming the platform that has no download of its own.
    EXPECT_EQ(e.bar.flashText(), "opening the release page: get the Linux version there")
        << "a download says where it leads";
}

TEST(UpdateCheck, WithinSixHoursTheCachedAnswerServesWithoutARequest)
{
    struct Case
    {
        juce::int64 ageMs;
        const char* cachedVersion;
        bool request;
    };
    // 5 h with 1.1.2 cached serves from the cache; 7 h is past six hours; a cached 1.2.0, newer
    // than running, asks at 5 h; a last check 24 h in the future counts as due.
    for (const auto& c :
         { Case { 5 * kHourMs, "1.1.2", false }, Case { 7 * kHourMs, "1.1.2", true },
           Case { 5 * kHourMs, "1.2.0", true }, Case { -24 * kHourMs, "1.1.2", true } })
    {
        SCOPED_TRACE(testing::Message() << c.ageMs / kHourMs << " h, " << c.cachedVersion);
        LoopbackHttpServer server(R"({"ok":true,"version":"1.1.2"})");
        UpdateHome home(server.base());
        home.prefs->file.setValue("lastUpdateCheck",
                                  juce::String(juce::Time::currentTimeMillis() - c.ageMs));
        home.prefs->file.setValue("updateJson", juce::String(R"({"ok":true,"version":")") +
                                                    c.cachedVersion + "\"}");
        EditorRig rig;
        auto& e = *rig.editor;
        // Right after construction, awaiting() tells whether the editor's start sent a request.
        EXPECT_EQ(e.updates.awaiting(), c.request);
        tickUntilAnswered(e);
        EXPECT_EQ(server.requests().size(), c.request ? 1u : 0u);
        // The same status whether the answer came from the cache or from the server.
        EXPECT_EQ(e.updates.status(), "up to date");
        EXPECT_FALSE(e.bar.updateButton.isVisible());
    }
}

TEST(UpdateCheck, WithoutAnEndpointNothingIsAskedAndTheAboutPanelSaysSo)
{
    struct Case
    {
        const char* base;
        const char* off;
    };
    // An empty base means checks are off in this build; plain http to a host other than this
    // computer is refused.
    for (const auto& c : { Case { "", "update checks are off in this build" },
                           Case { "http://example.com",
                                  "update checks are off: the update address is not https" } })
    {
        UpdateHome home(c.base);
        EditorRig rig;
        auto& e = *rig.editor;
        // Even a manual check sends nothing and leaves nothing awaited.
        e.updates.checkForUpdate(true);
        EXPECT_FALSE(e.updates.awaiting());
        EXPECT_EQ(e.bar.flashText(), c.off);
        EXPECT_EQ(e.updates.status(), c.off);
        // No check time is stored, since no check happened.
        EXPECT_FALSE(home.prefs->file.containsKey("lastUpdateCheck"));
    }
}

TEST(UpdateCheck, TheMenuListsTheNotesAndSkippingHidesTheVersionUntilANewerOne)
{
    UpdateHome home("");
    EditorRig rig;
    auto& e = *rig.editor;
    // The notes "a\n\n b " become two menu lines, "a" and "b": the empty line is dropped and the
    // spaces are trimmed.
    e.updates.applyUpdateInfo(juce::JSON::parse(
        R"({"ok":true,"version":"1.2.0","win_url":"https://example.com/w","notes":"a\n\n b "})"));
    juce::StringArray items;
    const auto menu = e.updates.menu();
    // Walks the items in menu order; separators come through with ID 0 and empty text.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        items.add(juce::String(item.itemID) + (item.isEnabled ? " " : " disabled ") + item.text);
    }
    // The headline has ID 0; the notes are disabled items with ID 99; Download for macOS is
    // disabled because the answer has no mac_url.
    EXPECT_EQ(items.joinIntoString("|"),
              juce::StringArray({ "0 LIRN 1.2.0 IS AVAILABLE  (YOU HAVE 1.1.2)", "99 disabled a",
                                  "99 disabled b", "0 ", "1 disabled Download for macOS",
                                  "2 Download for Windows", "3 What is new", "0 ",
                                  "4 Skip this version" })
                  .joinIntoString("|"));

    // Item 4 stores 1.2.0 as skipVersion and hides the button.
    e.updates.applyMenuItem(4);
    EXPECT_FALSE(e.bar.updateButton.isVisible());
    EXPECT_EQ(home.prefs->file.getValue("skipVersion"), "1.2.0");
    // Clears the flash, so the check at the end sees only what 1.2.1 sets.
    e.bar.flash({}, 0.0);
    // The skipped version arriving again stays hidden.
    e.updates.applyUpdateInfo(juce::JSON::parse(R"({"ok":true,"version":"1.2.0"})"));
    EXPECT_FALSE(e.bar.updateButton.isVisible());
    // A version newer than the skipped one shows the button and flashes again.
    e.updates.applyUpdateInfo(juce::JSON::parse(R"({"ok":true,"version":"1.2.1"})"));
    EXPECT_TRUE(e.bar.updateButton.isVisible());
    EXPECT_EQ(e.bar.flashText(), "LIRN 1.2.1 is available, click UPDATE");
}
