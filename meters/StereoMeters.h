#pragma once

#include "MeterBase.h"

namespace lirn
{

/** Where a sample pair lands in the goniometer, in units of its scale radius from the centre
    (x right, y up): mono straight up, L only up toward "L" on the left, R only toward "R",
    anti-phase across. */
struct GonioPoint
{
    float x = 0, y = 0;
};
GonioPoint gonioOffset(float l, float r);
/** Correlation -1..+1 as a fraction 0..1 of a bar or plot, clamped. */
float correlationFraction(float c);
/** Samples the oscilloscope draws for a window: the window at the rate, at most 1984. */
int scopeWindowSamples(float ms, double rate);

/** Vector scope of the newest 2500 samples with automatic gain, correlation bar and width. */
class M_Gonio : public MBase
{
public:
    void draw(Ctx& ctx) override;
    float gain = 2.0f;
};

/** The correlation history with the current value and its minimum. */
class M_CorrHist : public MBase
{
public:
    void draw(Ctx& ctx) override;
};

/** Stereo width in eight bands with the mono-sum figure. */
class M_Width : public MBase
{
public:
    void draw(Ctx& ctx) override;
};

/** A triggered two-channel oscilloscope with a selectable window. */
class M_Scope : public MBase
{
public:
    void draw(Ctx& ctx) override;
    /** The window label steps the window; it leaves the statistics alone. */
    void action(int action, CanvasControls& controls) override;

    static constexpr float windows[4] = { 5, 10, 20, 50 };
    int windowIndex = 2;
};

} // namespace lirn
