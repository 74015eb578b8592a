#pragma once

#include "Content.h"
#include "Gfx.h"
#include "InkMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace lirn
{

constexpr float kTwoPi = 6.2831853f;

/** A phase that accumulates steps, kept within one period (either sign): a float that grows
    without bound stops moving once a step falls below its precision. */
inline float advancePhase(float phase, float step, float period = kTwoPi)
{
    return std::fmod(phase + step, period);
}

/** Below this step across between a line's points, its back-and-forth strokes overlap. */
constexpr float kDenseStepPx = 1.5f;

/** The share of its alpha a zigzag line keeps with its points `step` pixels apart across: where
    they crowd, their overlapping strokes add up to what one line shows, not to white. */
inline float crowdedAlpha(float step)
{
    return std::clamp(step / kDenseStepPx, 0.0f, 1.0f);
}

/** Palette colour at u for the tile's palette. */
inline RGB colour(const Ctx& ctx, float u)
{
    return colourAt(*ctx.palette, u);
}

/** Base of every visual: the reusable point and colour lists of the polyline being built and
    the visual's own random generator. */
class VBase : public Content
{
public:
    static constexpr uint32_t kSeed = 22695477u;

    std::vector<float> pts;  // x, y pairs
    std::vector<float> cols; // r, g, b, a per point
    uint32_t seed = kSeed;

    void add(float x, float y)
    {
        pts.push_back(x);
        pts.push_back(y);
    }
    void addC(RGB c, float a)
    {
        cols.push_back(c.r);
        cols.push_back(c.g);
        cols.push_back(c.b);
        cols.push_back(a);
    }

    /** Uniform in [0, 1) with 24 bits; advances `seed`. */
    float rnd();

    /** Empties both lists, keeping their capacity. */
    void clearLine();
    /** Draws pts/cols as one polyline; nothing unless it holds at least two points. */
    void stroke(Gfx& g, float width, bool closed);
    /** Gives every point of pts the same colour, then strokes. */
    void strokeOne(Gfx& g, RGB c, float a, float width, bool closed);
    /** Thins the alpha of pts/cols, taken as `parts` polylines of equal length, where they
        crowd the tile (InkMap), before they are stroked part by part. */
    void thinCrowded(InkMap& ink, const Ctx& ctx, int parts, float width, bool closed);
    /** Draws points [first, first + n) of pts/cols as one polyline. */
    void strokePart(Gfx& g, int first, int n, float width, bool closed);
    /** A closed one-colour circle of n points. */
    void circle(Gfx& g, float px, float py, float r, int n, RGB c, float a, float width);

    /** Switches additive blending; a change opens a new batch so earlier ranges keep theirs. */
    static void setAdditive(Gfx& g, bool on);
    /** value += min(rate * dt, 1) * (target - value). */
    static void smoothToward(float& value, float target, float rate, float dt);
};

/** Base of the visuals that print meter readings; figures are formatted into `label`. */
class VMeterBase : public VBase
{
public:
    char label[64] = {};
};

} // namespace lirn
