// The system-audio source while it runs: following the output and hinting when nothing arrives.
#include "Editor.h"

namespace
{
// Linux asks no permission for recording the output; an idle output sends nothing, and a capture
// stream moved off the output's monitor hears nothing.
const char* const kNothingArriving =
    "no system audio arriving: play something; if it stays silent, let LIRN record the monitor "
    "of your output in pavucontrol (Recording tab), then pick SYSTEM again";
} // namespace

void LirnEditor::tickSystemAudio(double nowSeconds)
{
    auto& capture = processor.systemAudio;
    if (processor.source.load() == 1 && capture.deviceChanged.exchange(false))
    {
        capture.stop();
        applySource(1, true);
        setFlash("output device changed, following it", 3.0);
    }
    if (processor.source.load() == 1 && ! systemHintShown && systemStartedAt > 0.0 &&
        nowSeconds - systemStartedAt > 5.0 && capture.framesSeen() == 0)
    {
        systemHintShown = true;
        setFlash(kNothingArriving, 12.0);
    }
}
