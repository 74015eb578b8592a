#pragma once

#include "VisualBase.h"

namespace lirn
{

/** A triggered two-channel oscilloscope. */
class V_Scope final : public VBase
{
public:
    void draw(Ctx& ctx) override;

    InkMap ink;
};

/** A stereo phase cloud of dots: side across, mid up. */
class V_Stereo final : public VBase
{
public:
    void draw(Ctx& ctx) override;

    float gain = 2.0f;
};

/** Left and right channels wrapped around two circles. */
class V_Ring final : public VBase
{
public:
    void draw(Ctx& ctx) override;

    InkMap ink;
};

/** A double helix whose width follows the spectrum. */
class V_Helix final : public VBase
{
public:
    void draw(Ctx& ctx) override;
};

/** The spiral's radius as a share of the tile's shorter side for a swollen radius r: r itself
    up to 0.4, then eased so it never reaches 0.49. */
float spiralRadius(float r);

/** The spectrum wound into a spiral. */
class V_Spiral final : public VBase
{
public:
    void draw(Ctx& ctx) override;
};

/** A five-petal rose, one frequency region per petal. */
class V_Rose final : public VBase
{
public:
    void draw(Ctx& ctx) override;
};

/** 64 vibrating strings driven by the bands. */
class V_Loom final : public VBase
{
public:
    static constexpr int kStrings = 64;
    /** The longest step the strings take at once: longer ones diverge. */
    static constexpr float kLongestStep = 1.0f / 60.0f;

    void draw(Ctx& ctx) override;
    /** Advances every string by dt under its force, in steps of at most kLongestStep. */
    void moveStrings(const float* force, float dt);

    float disp[kStrings] = {}; // pixels
    float vel[kStrings] = {};
    InkMap ink;
};

/** A phase portrait of the waveform against a delayed copy. */
class V_Glyph final : public VBase
{
public:
    void draw(Ctx& ctx) override;

    float gain = 2.0f;
    InkMap ink;
};

/** A harmonograph figure. */
class V_Harmonograph final : public VBase
{
public:
    void draw(Ctx& ctx) override;

    float ph[4] = { 0, 1, 2, 3 };
};

} // namespace lirn
