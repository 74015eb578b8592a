// The update check: the request or the cached answer, the UPDATE button and its menu.
#include "AboutPanel.h"
#include "Editor.h"

#include <utility>

namespace
{
// Preference keys.
const char* const kLastCheckKey = "lastUpdateCheck";
// The last answer that parsed, stored as the server's raw text and parsed again on each check, so
// a stored answer passes the same screening as a fresh one.
const char* const kAnswerKey = "updateJson";
const char* const kSkipKey = "skipVersion";
// Followed by a version, it names a flag marking that version as already announced, so each new
// version is flashed once only, not on every check or reopened editor.
const char* const kNoticedPrefix = "noticed_";
// Replaces the build's endpoint base; tests point it at a server of their own.
const char* const kUrlKey = "updateUrl";

const char* const kVersion = LIRN_VERSION;
constexpr double kFlashSeconds = 8.0;
constexpr int kHttpOk = 200;

// Menu result ids. 0 is left free because the popup reports a dismissed menu as 0. Note lines are
// added disabled under kNote, so that id never comes back as a choice.
enum UpdateItem
{
    kMacDownload = 1,
    kWinDownload = 2,
    kWhatIsNew = 3,
    kSkip = 4,
    kNote = 99,
};

// An empty preference falls back to the build's base. If that is empty too, updateChecksOff
// reports checks as off and no request is made.
juce::String endpointBase(const juce::PropertiesFile& file)
{
    const auto base = file.getValue(kUrlKey);
    return base.isNotEmpty() ? base : juce::String(LIRN_UPDATE_URL);
}

juce::String requestHeaders()
{
    return "Accept: application/json\r\nUser-Agent: LIRN/" + juce::String(kVersion);
}
} // namespace

// Empty when checks may run, otherwise the reason. The reason is shown only on a manual check. A
// base that updateRequestUrl refuses, such as plain http to a remote host or one carrying a query,
// also turns checks off.
juce::String LirnEditor::updateChecksOff() const
{
    const auto base = endpointBase(prefs->file);
    if (base.isEmpty())
        return "update checks are off in this build";
    if (lirn::updateRequestUrl(base, kVersion).isEmpty())
        return "update checks are off: the update address is not https";
    return {};
}

void LirnEditor::checkForUpdate(bool manual)
{
    if (const auto off = updateChecksOff(); off.isNotEmpty())
    {
        if (manual)
            setFlash(off, kFlashSeconds);
        return;
    }

    auto& file = prefs->file;
    const auto nowMs = juce::Time::currentTimeMillis();
    // A missing or damaged timestamp reads as 0, so the next check counts as long overdue.
    const auto last = lirn::storedMillis(file.getValue(kLastCheckKey, "0"));
    const auto cached = lirn::parseUpdateAnswer(file.getValue(kAnswerKey));
    // Within the cache period the stored answer is applied again, so after a restart the button
    // comes back without any request.
    if (! lirn::updateRequestDue(manual, cached, last, nowMs, kVersion))
    {
        if (cached)
            applyUpdateInfo(*cached);
        return;
    }

    // The time is stored before the request goes out, so a request that fails still counts as a
    // check and automatic checks wait the full period.
    file.setValue(kLastCheckKey, juce::String(nowMs));
    file.saveIfNeeded();
    const auto url = lirn::updateRequestUrl(endpointBase(file), kVersion);
    updateRequestId = updateRequests->request(url, requestHeaders(), updateTimeoutMs);
    // OR-ed, not assigned: an automatic check made while a manual check's answer is pending must
    // not cancel its report.
    updateReportDue = updateReportDue || manual;
    if (manual)
        setFlash("checking for updates", kFlashSeconds);
}

void LirnEditor::tickUpdateCheck()
{
    // 0 means nothing is awaited. The id is cleared as soon as an answer is taken, so each answer
    // is handled once.
    if (updateRequestId == 0)
        return;
    const auto answer = updateRequests->answerOf(updateRequestId);
    if (! answer)
        return;
    updateRequestId = 0;
    // Read and cleared together, so a later answer reports only if another manual check asks for
    // it.
    const bool report = std::exchange(updateReportDue, false);

    // Only a 200 is an answer: an error page may name any version.
    const bool ok = answer->arrived && answer->status == kHttpOk;
    const auto json = ok ? lirn::parseUpdateAnswer(answer->text) : std::nullopt;
    if (json)
    {
        // Only an answer that parsed replaces the cache. A failed request keeps the earlier cached
        // answer.
        prefs->file.setValue(kAnswerKey, answer->text);
        prefs->file.saveIfNeeded();
        applyUpdateInfo(*json);
    }
    if (! report)
        return;

    // The messages go from no answer, to a bad status, to an unreadable body, to no release. The
    // version comparison comes last. applyUpdateInfo has already run for this answer, so a release
    // newer than this build that is not offered must be the skipped one.
    const auto release = json ? lirn::releaseFrom(*json) : std::nullopt;
    if (! answer->arrived)
        setFlash("update check failed: no answer from the update server", kFlashSeconds);
    else if (! ok)
        setFlash("update check failed: the update server answered with status " +
                     juce::String(answer->status),
                 kFlashSeconds);
    else if (! json)
        setFlash("update check failed: the answer could not be read", kFlashSeconds);
    else if (! release)
        setFlash("update check failed: the update server had no release to offer", kFlashSeconds);
    else if (updateAvailable)
        setFlash("LIRN " + update.version + " is available, click UPDATE", kFlashSeconds);
    else if (lirn::versionIsNewer(release->version, kVersion))
        setFlash("nothing new but LIRN " + release->version + ", which you skipped", kFlashSeconds);
    else
        setFlash("LIRN " + juce::String(kVersion) + " is up to date", kFlashSeconds);
}

// Used for fresh and cached answers alike. An answer without a release leaves the previous info
// and button untouched.
void LirnEditor::applyUpdateInfo(const juce::var& json)
{
    const auto release = lirn::releaseFrom(json);
    if (! release)
        return;
    update = *release;
    updateAvailable = lirn::offersUpdate(update, prefs->file.getValue(kSkipKey), kVersion);
    setButtonVisibility();
    layoutBar();
    repaint();

    const auto noticed = kNoticedPrefix + update.version;
    // The flag is saved before the flash, so other editors and later cached answers stay quiet
    // about this version.
    if (updateAvailable && ! prefs->file.getBoolValue(noticed, false))
    {
        prefs->file.setValue(noticed, true);
        prefs->file.saveIfNeeded();
        setFlash("LIRN " + update.version + " is available, click UPDATE", kFlashSeconds);
    }
}

juce::PopupMenu LirnEditor::updateMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader("LIRN " + update.version + " IS AVAILABLE  (YOU HAVE " +
                          juce::String(kVersion) + ")");
    // Each non-blank note line is trimmed and shown as a disabled item. If every line is blank,
    // only the separator remains.
    if (update.notes.isNotEmpty())
    {
        for (const auto& line : juce::StringArray::fromLines(update.notes))
            if (line.trim().isNotEmpty())
                menu.addItem(kNote, line.trim(), false);
        menu.addSeparator();
    }
    menu.addItem(kMacDownload, "Download for macOS", update.macUrl.isNotEmpty());
    menu.addItem(kWinDownload, "Download for Windows", update.winUrl.isNotEmpty());
    menu.addItem(kWhatIsNew, "What is new");
    menu.addSeparator();
    menu.addItem(kSkip, "Skip this version");
    return menu;
}

void LirnEditor::showUpdateMenu()
{
    auto menu = updateMenu();
    menu.setLookAndFeel(&lookAndFeel);
    // The menu returns at once. The safe pointer becomes null if the editor is deleted before a
    // choice, so the callback then does nothing, and a 0 result (dismissed) is ignored.
    juce::Component::SafePointer<LirnEditor> safe(this);
    menu.showMenuAsync(menuOpts(&updateButton),
                       [safe](int result)
                       {
                           if (safe != nullptr && result != 0)
                               safe->applyUpdateMenuItem(result);
                       });
}

void LirnEditor::applyUpdateMenuItem(int id)
{
    // Storing the version makes offersUpdate refuse it for every later answer. The button is
    // hidden right away rather than at the next check.
    if (id == kSkip)
    {
        prefs->file.setValue(kSkipKey, update.version);
        prefs->file.saveIfNeeded();
        updateAvailable = false;
        updateButton.setVisible(false);
        layoutBar();
        repaint();
        return;
    }
    // Disabled note items and any unknown id do nothing.
    if (id != kMacDownload && id != kWinDownload && id != kWhatIsNew)
        return;

    // No installer of the answer runs here: every item leads to a page to download from.
    if (! openWebPage(lirn::releasePageOf(update, AboutPanel::productPage)))
        setFlash("the release page could not be opened: no browser started", kFlashSeconds);
    else if (id != kWhatIsNew)
        setFlash("opening the release page: get the Linux version there", kFlashSeconds);
}
