#pragma once

#include "FilmPlanes.h"
#include "FilmShapes.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace lirn
{

/** A film the canvas is asked to record: its size (even) and its overlay as straight-alpha RGBA
    bytes, top row first (empty for none), painted beforehand on the message thread. */
struct FilmRequest
{
    int width = 0, height = 0;
    std::vector<unsigned char> overlay;
};

/** Where the canvas's film frames go: its owner supplies it (the app's recorder, a test's
    stand-in). Every call comes from the render thread. */
class FilmSink
{
public:
    virtual ~FilmSink() = default;
    /** Once a frame, before the analysis is read: an offline film hands the analysis the frame's
        audio here. False renders nothing (the film has ended). */
    virtual bool beginFrame() { return true; }
    /** This frame only brings every state to where a part of a film begins: it is laid out but
        not drawn, read back or pushed. */
    virtual bool leadIn() const { return false; }
    /** A waiting start request, taken once. */
    virtual std::optional<FilmRequest> takeStart() = 0;
    /** A waiting stop request, taken once. */
    virtual bool takeStop() = 0;
    /** Opens a film; false when it failed, the sink having told its owner why. */
    virtual bool open(int width, int height) = 0;
    virtual bool recording() const = 0;
    /** One frame of the film, `seconds` after its start. */
    virtual void push(const FilmPlanes& frame, double seconds) = 0;
    virtual void stop() = 0;
    /** Once a frame, so the owner learns when a film has been finished. */
    virtual void poll() = 0;
    /** Instead of a frame while the canvas cannot draw (its shaders did not build): a film that
        waits for frames ends here rather than waiting forever. */
    virtual void cannotDraw(const juce::String& why) { juce::ignoreUnused(why); }
};

/** The film size of a film format at a window's physical size: 0 = twice the window capped at
    3840 x 2160, any other the shape of that number (kFilmShapes). */
juce::Point<int> filmSizeFor(int format, int windowW, int windowH);

/** Where a film frame shows in a window of w x h below a bar `top` pixels high: as large as fits
    with its aspect kept, centred across or below the bar. */
juce::Rectangle<int> letterBox(int filmW, int filmH, int w, int h, int top);

} // namespace lirn
