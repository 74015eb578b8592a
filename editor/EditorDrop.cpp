// Audio files dropped onto the window (stand-alone only).
#include "Editor.h"

bool LirnEditor::isInterestedInFileDrag(const juce::StringArray& files)
{
    if (! isStandalone())
        return false;
    for (const auto& path : files)
        if (isAudioFile(path))
            return true;
    return false;
}

void LirnEditor::fileDragEnter(const juce::StringArray&, int, int)
{
    dragOver = true;
    repaintOverlay();
}

void LirnEditor::fileDragExit(const juce::StringArray&)
{
    dragOver = false;
    repaintOverlay();
}

void LirnEditor::filesDropped(const juce::StringArray& files, int, int)
{
    dragOver = false;
    repaintOverlay();
    if (! isStandalone())
        return;
    for (const auto& path : files)
        if (isAudioFile(path))
        {
            loadFile(juce::File(path));
            return;
        }
}
