// The update check: the request or the cached answer, the UPDATE button and its menu.
#include "UpdateNotifier.h"

#include "AboutPanel.h"

#include <utility>

namespace
{
// Preference keys.
const char* const kLastCheckKey = "lastUpdateCheck";
// Raw text of the last answer that parsed. It is parsed again when read back, so a damaged
// preference is screened like a fresh answer.
const char* const kAnswerKey = "updateJson";
const char* const kSkipKey = "skipVersion";
// With a version appended, this names a per-version flag, so each version is announced by a flash
// only once.
const char* const kNoticedPrefix = "noticed_";
// Replaces the build's endpoint base; tests point it at a server of their own.
const char* const kUrlKey = "updateUrl";

const char* const kVersion = LIRN_VERSION;
constexpr double kFlashSeconds = 8.0;
constexpr int kHttpOk = 200;

// Popup result ids. 0 stays unused because a dismissed menu returns 0. kNote marks disabled lines
// that cannot be chosen.
enum UpdateItem
{
    kMacDownload = 1,
    kWinDownload = 2,
    kWhatIsNew = 3,
    kSkip = 4,
    kNote = 99,
};

// The preference wins when it is non-empty. Otherwise the build's base is used, and an empty base
// turns checks off in checksOff.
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

// Only references are kept: the bar, preferences and look-and-feel must outlive this notifier.
UpdateNotifier::UpdateNotifier(Bar& b, LirnPrefs& p, LirnLookAndFeel& laf)
    : bar(b), prefs(p), lookAndFeel(laf)
{
}

// Empty when requests may be made, otherwise a reason. status() shows the reason and manual checks
// flash it.
juce::String UpdateNotifier::checksOff() const
{
    const auto base = endpointBase(prefs.file);
    if (base.isEmpty())
        return "update checks are off in this build";
    if (lirn::updateRequestUrl(base, kVersion).isEmpty())
        return "update checks are off: the update address is not https";
    return {};
}

// Automatic checks stay silent. Only a manual one flashes the reason checks are off, that a check
// started, and the outcome in tick.
void UpdateNotifier::checkForUpdate(bool manual)
{
    if (const auto off = checksOff(); off.isNotEmpty())
    {
        if (manual)
            bar.flash(off, kFlashSeconds);
        return;
    }

    auto& file = prefs.file;
    const auto nowMs = juce::Time::currentTimeMillis();
    const auto last = lirn::storedMillis(file.getValue(kLastCheckKey, "0"));
    const auto cached = lirn::parseUpdateAnswer(file.getValue(kAnswerKey));
    // If no request is due, the cached answer is reapplied so the bar reflects it without touching
    // the network.
    if (! lirn::updateRequestDue(manual, cached, last, nowMs, kVersion))
    {
        if (cached)
            applyUpdateInfo(*cached);
        return;
    }

    // Stamped before sending, so a failing server is asked at most once per cache period by
    // automatic checks.
    file.setValue(kLastCheckKey, juce::String(nowMs));
    file.saveIfNeeded();
    const auto url = lirn::updateRequestUrl(endpointBase(file), kVersion);
    // While another request is in flight, the shared requester hands back its id instead of
    // starting one, and this notifier waits on that answer.
    requestId = requests->request(url, requestHeaders(), timeoutMs);
    // Kept true if already set, so a later automatic check cannot swallow a pending manual report.
    reportDue = reportDue || manual;
    if (manual)
        bar.flash("checking for updates", kFlashSeconds);
}

void UpdateNotifier::tick()
{
    // Polled by the owner. Nothing happens until a request is awaited and its answer has come in.
    if (requestId == 0)
        return;
    const auto answer = requests->answerOf(requestId);
    if (! answer)
        return;
    requestId = 0;
    // Taken and reset at once, so only the answer to a manual check reports.
    const bool report = std::exchange(reportDue, false);

    // Only a 200 is an answer: an error page may name any version.
    const bool ok = answer->arrived && answer->status == kHttpOk;
    const auto json = ok ? lirn::parseUpdateAnswer(answer->text) : std::nullopt;
    if (json)
    {
        // The cache is replaced only by an answer that parsed. Failures keep the earlier one.
        prefs.file.setValue(kAnswerKey, answer->text);
        prefs.file.saveIfNeeded();
        applyUpdateInfo(*json);
    }
    if (! report)
        return;

    // The failure messages are checked first, each after the one before it has passed. A newer
    // release that is not offered can only be the skipped version.
    const auto release = json ? lirn::releaseFrom(*json) : std::nullopt;
    if (! answer->arrived)
        bar.flash("update check failed: no answer from the update server", kFlashSeconds);
    else if (! ok)
        bar.flash("update check failed: the update server answered with status " +
                      juce::String(answer->status),
                  kFlashSeconds);
    else if (! json)
        bar.flash("update check failed: the answer could not be read", kFlashSeconds);
    else if (! release)
        bar.flash("update check failed: the update server had no release to offer", kFlashSeconds);
    else if (updateAvailable)
        bar.flash("LIRN " + update.version + " is available, click UPDATE", kFlashSeconds);
    else if (lirn::versionIsNewer(release->version, kVersion))
        bar.flash("nothing new but LIRN " + release->version + ", which you skipped",
                  kFlashSeconds);
    else
        bar.flash("LIRN " + juce::String(kVersion) + " is up to date", kFlashSeconds);
}

// Fresh and cached answers both come here. An answer without a release changes nothing.
void UpdateNotifier::applyUpdateInfo(const juce::var& json)
{
    const auto release = lirn::releaseFrom(json);
    if (! release)
        return;
    update = *release;
    updateAvailable = lirn::offersUpdate(update, prefs.file.getValue(kSkipKey), kVersion);
    // The bar decides how the button appears. This class only tells it whether an update is
    // offered.
    bar.setUpdateOffered(updateAvailable);

    const auto noticed = kNoticedPrefix + update.version;
    // The flag is saved before the flash, so one version is announced once across editors and
    // restarts.
    if (updateAvailable && ! prefs.file.getBoolValue(noticed, false))
    {
        prefs.file.setValue(noticed, true);
        prefs.file.saveIfNeeded();
        bar.flash("LIRN " + update.version + " is available, click UPDATE", kFlashSeconds);
    }
}

juce::PopupMenu UpdateNotifier::menu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader("LIRN " + update.version + " IS AVAILABLE  (YOU HAVE " +
                          juce::String(kVersion) + ")");
    // Blank note lines are dropped and the rest trimmed into disabled items. The separator follows
    // only when notes exist.
    if (update.notes.isNotEmpty())
    {
        for (const auto& line : juce::StringArray::fromLines(update.notes))
            if (line.trim().isNotEmpty())
                menu.addItem(kNote, line.trim(), false);
        menu.addSeparator();
    }
    // A download item is disabled when the answer gave no URL for that system.
    menu.addItem(kMacDownload, "Download for macOS", update.macUrl.isNotEmpty());
    menu.addItem(kWinDownload, "Download for Windows", update.winUrl.isNotEmpty());
    menu.addItem(kWhatIsNew, "What is new");
    menu.addSeparator();
    menu.addItem(kSkip, "Skip this version");
    return menu;
}

void UpdateNotifier::showMenu()
{
    // Built fresh on each opening, so it shows the release applied last.
    auto shown = menu();
    // The button goes with the editor, and this part with it.
    showFromBar(lookAndFeel, shown, bar.updateButton, [this](int id) { applyMenuItem(id); });
}

void UpdateNotifier::applyMenuItem(int id)
{
    if (id == kSkip)
    {
        prefs.file.setValue(kSkipKey, update.version);
        prefs.file.saveIfNeeded();
        updateAvailable = false;
        // The skipped version is refused by offersUpdate from now on. The button is hidden without
        // waiting for another answer.
        bar.setUpdateOffered(false);
        return;
    }
    // Note items and unknown ids do nothing.
    if (id != kMacDownload && id != kWinDownload && id != kWhatIsNew)
        return;

    // No installer of the answer runs here: every item leads to a page to download from.
    if (! openWebPage(lirn::releasePageOf(update, AboutPanel::productPage)))
        bar.flash("the release page could not be opened: no browser started", kFlashSeconds);
    else if (id != kWhatIsNew)
        bar.flash("opening the release page: get the Linux version there", kFlashSeconds);
}

// Checks off comes first, then an offered version. update.version stays empty until
// applyUpdateInfo accepts a release, so an answer with no release still reads "not checked yet".
juce::String UpdateNotifier::status() const
{
    if (const auto off = checksOff(); off.isNotEmpty())
        return off;
    if (updateAvailable)
        return update.version + " available";
    return update.version.isNotEmpty() ? "up to date" : "not checked yet";
}
