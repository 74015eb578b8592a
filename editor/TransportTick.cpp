// The transport's tick: the player's state, the system source while it runs (following the
// output, hinting when nothing arrives) and the silence that shows the nothing-playing card.
#include "Transport.h"

#include "OutputDevice.h"

namespace
{
// Linux asks no permission for recording the output; an idle output sends nothing, and a capture
// stream moved off the output's monitor hears nothing.
const char* const kNothingArriving =
    "no system audio arriving: play something; if it stays silent, let LIRN record the monitor "
    "of your output in pavucontrol (Recording tab), then pick SYSTEM again";
} // namespace

void Transport::tick(double now)
{
    const bool loaded = processor.player.loaded.load();
    if (loaded != timeline.isVisible() && ! bar.hidden())
        onLayoutChange();
    if (loaded)
    {
        const bool silent = lirn::outputMissing(processor);
        if ((processor.player.playing.load() && ! silent) != bar.pauseButton.accent)
            update();
        // Said again whenever the bar is free, for as long as it lasts.
        if (silent && bar.flashText().isEmpty())
            bar.flash(lirn::kNoOutputDevice, 6.0);
        if (! bar.hidden())
            window.repaint(0, 0, window.getWidth(), juce::jmin(Bar::kHeight, window.getHeight()));
    }
    tickSystemAudio(now);
    tickSilence(now);
}

void Transport::tickSystemAudio(double now)
{
    auto& capture = processor.systemAudio;
    if (processor.source.load() == 1 && capture.deviceChanged.exchange(false))
    {
        capture.stop();
        applySource(1, true);
        bar.flash("output device changed, following it", 3.0);
    }
    if (processor.source.load() == 1 && ! systemHintShown && systemStartedAt > 0.0 &&
        now - systemStartedAt > 5.0 && capture.framesSeen() == 0)
    {
        systemHintShown = true;
        bar.flash(kNothingArriving, 12.0);
    }
}

void Transport::tickSilence(double now)
{
    if (processor.analyzer.momentary.load() < -60.0f)
    {
        if (silenceSince == 0.0)
            silenceSince = now;
    }
    else
    {
        silenceSince = 0.0;
    }
    const bool silent = processor.isStandalone() && ! bar.hidden() &&
                        ! processor.player.loaded.load() && silenceSince > 0.0 &&
                        now - silenceSince > 2.0;
    if (silent != silentForAWhile)
    {
        silentForAWhile = silent;
        onLayoutChange();
    }
}
