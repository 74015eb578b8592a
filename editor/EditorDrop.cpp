// Audio files dropped onto the window (stand-alone only).
#include "Editor.h"

bool LirnEditor::isInterestedInFileDrag(const juce::StringArray& files)
{
    // Drops are only taken in the stand-alone application.
    if (! processor.isStandalone())
        return false;
    // One audio file among the dragged paths is enough to accept the drag.
    for (const auto& path : files)
        if (Transport::isAudioFile(path))
            return true;
    return false;
}

void LirnEditor::fileDragEnter(const juce::StringArray&, int, int)
{
    overlay.setDropTarget(true);
}

void LirnEditor::fileDragExit(const juce::StringArray&)
{
    overlay.setDropTarget(false);
}

void LirnEditor::filesDropped(const juce::StringArray& files, int, int)
{
    // The highlight is cleared before the stand-alone check, so it cannot stay on after a drop.
    overlay.setDropTarget(false);
    if (! processor.isStandalone())
        return;
    // Only the first audio file is loaded and the rest are ignored.
    for (const auto& path : files)
        if (Transport::isAudioFile(path))
        {
            transport.loadFile(juce::File(path));
            return;
        }
}
