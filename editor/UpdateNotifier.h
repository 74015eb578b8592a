#pragma once

#include "Bar.h"
#include "ExternalOpen.h"
#include "LookAndFeel.h"
#include "Prefs.h"
#include "UpdateRequests.h"
#include "UpdateRules.h"

#include <functional>

/** The update check: the request or the cached answer, the UPDATE button and its menu, and the
    update line of the About panel. */
class UpdateNotifier
{
public:
    UpdateNotifier(Bar& bar, LirnPrefs& prefs, LirnLookAndFeel& lookAndFeel);

    /** Asks the update endpoint for a newer release, or uses the cached answer when the last
        check is less than six hours old. A manual check always asks and reports its outcome. */
    void checkForUpdate(bool manual);
    /** Takes the answer of the request this editor waits for, once it is in. */
    void tick();
    /** Applies an answer (fresh or cached): an "ok" one may offer the UPDATE button. */
    void applyUpdateInfo(const juce::var& json);
    /** "not checked yet", "up to date", a new version, or why checks are off. */
    juce::String status() const;
    /** Why this editor makes no update requests; empty when it does. */
    juce::String checksOff() const;

    void showMenu();
    /** The UPDATE menu: notes, downloads, the release page and skipping the version. */
    juce::PopupMenu menu() const;
    /** What the UPDATE menu's item does (its id). */
    void applyMenuItem(int id);

    bool available() const { return updateAvailable; }
    const lirn::UpdateInfo& release() const { return update; }
    /** Whether a request's answer is still awaited. */
    bool awaiting() const { return requestId != 0; }
    /** How long a request may take to connect, and to stall while it reads. */
    void setTimeoutMs(int ms) { timeoutMs = ms; }

    /** Opens a vetted https URL in the browser; tests put a recorder in its place. */
    std::function<bool(const juce::String&)> openWebPage { lirn::openUrl };

private:
    Bar& bar;
    LirnPrefs& prefs;
    LirnLookAndFeel& lookAndFeel;
    juce::SharedResourcePointer<UpdateRequests> requests;
    lirn::UpdateInfo update;
    bool updateAvailable = false;
    /** The request whose answer this editor waits for; 0 for none. */
    int requestId = 0;
    /** Whether the awaited answer reports its outcome (a manual check asked for it). */
    bool reportDue = false;
    int timeoutMs = 8000;
};
