#pragma once

#include "FileAnalysis.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace lirn::analyze
{

/** One file's strip of the report: its loudness over its own time. */
struct PlotStrip
{
    juce::String name;
    const FileAnalysis* figures = nullptr;
};

/** A loudness report: a header with `title` and the `headline` figures, then one strip per file
    side by side on one loudness axis (a single file's strip takes the whole width). */
struct PlotRequest
{
    int width = 1600, height = 900;
    int palette = 0;
    juce::String targetName; // shown upper case; "No target" draws none
    float targetLufs = 0.0f; // 0 when there is no target
    juce::String title;
    const FileAnalysis* headline = nullptr;
    std::vector<PlotStrip> strips;
};

/** Draws the report headless (EGL, as lirn-still renders) in LIRN's look: momentary and
    short-term curves, the integrated level as a line, the loudness range as a band, true-peak
    overs marked on the time axis, the target dashed. False with `error` set when there is no
    OpenGL to draw with. */
bool drawLoudnessReport(const PlotRequest& request, juce::Image& picture, juce::String& error);

} // namespace lirn::analyze
