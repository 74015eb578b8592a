#pragma once

#include "Palettes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace lirn
{

class Gfx;
class Features;
struct MeterData;

/** A clickable region published by a content, in scene pixels. */
struct Hit
{
    float x = 0, y = 0, w = 0, h = 0;
    int action = 0;
    int tile = 0;
};

/** Smallest caption in pixels, for meters and visuals alike: below it titles, labels and
    ticks cannot be read in the smallest tiles. */
constexpr float kMinCaptionPx = 10.0f;
/** The minimum as a share of the frame's shorter side, set where the 680 px high window sits at
    kMinCaptionPx: a 1080 x 1920 film seen on a phone reads its captions as the window does. */
constexpr float kMinCaptionShare = kMinCaptionPx / 680.0f;

/** The smallest caption in a frame w x h: kMinCaptionShare of its shorter side, never below
    kMinCaptionPx. */
inline float minCaptionPx(int w, int h)
{
    return std::max(kMinCaptionPx, kMinCaptionShare * static_cast<float>(std::min(w, h)));
}

/** The size factor of a tile: text, margins and some strokes scale with it. */
inline float tileUi(float w, float h)
{
    return std::clamp(std::sqrt(w * h) / 380.0f, 0.7f, 3.4f);
}

/** The angle rate * time in radians, reduced to [-pi, pi], so a float holds it as precisely
    after weeks of clock as at the start. */
inline float clockAngle(double rate, double time)
{
    constexpr double kTurn = 6.283185307179586;
    return static_cast<float>(std::remainder(rate * time, kTurn));
}

/** What a content draws with: the drawing layer, the analysis, the palette and its tile. */
struct Ctx
{
    Gfx& gfx;
    const Features* features = nullptr;
    const MeterData* meters = nullptr;
    const Palette* palette = nullptr;
    float x = 0, y = 0, w = 0, h = 0;
    /** Seconds of the animation clock. A double: a float stops resolving frames after about a
        day, and a meter may run for weeks. */
    double time = 0;
    float dt = 0;
    float glow = 0, speed = 0, sensitivity = 0;
    float lineWeight = 1;
    float ui = 1;
    int slot = 0, tile = 0;
    std::vector<Hit>* hits = nullptr;

    /** clockAngle(rate, time): what a content turns by the clock. */
    float angle(double rate) const { return clockAngle(rate, time); }

    /** Publishes a clickable region of this tile. */
    void hit(float hx, float hy, float hw, float hh, int action)
    {
        hits->push_back({ hx, hy, hw, hh, action, tile });
    }
};

/** The canvas settings a click on a content may change besides the content itself. */
struct CanvasControls
{
    std::atomic<int>& targetIndex;
    std::atomic<bool>& meterReset;
};

/** A visual or meter: what one tile shows. Created and destroyed on the render thread. */
class Content
{
public:
    virtual ~Content() = default;
    virtual void draw(Ctx& ctx) = 0;
    /** A click on one of the content's hit regions; applied on the render thread. */
    virtual void action(int, CanvasControls&) {}
    /** Frees GL objects the content owns; called while the context is still current. */
    virtual void release(Gfx&) {}
};

} // namespace lirn
