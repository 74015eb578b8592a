#pragma once

#include "History.h"
#include "VisualBase.h"

#include <array>

namespace lirn
{

/** Waveform rows receding into the distance. */
class V_Floor final : public VBase
{
public:
    void draw(Ctx& ctx) override;

    History<std::array<float, 128>, 16> rows; // newest at the front
    int frames = 0;
};

/** Spectrum ridges stacked one behind the other. */
class V_Ridges final : public VBase
{
public:
    void draw(Ctx& ctx) override;

    History<std::array<float, 56>, 26> rows; // newest at the back
    int frames = 0;
    InkMap ink;
};

/** A rotating wire-frame terrain of recent spectra. */
class V_Terrain final : public VBase
{
public:
    void draw(Ctx& ctx) override;

    History<std::array<float, 48>, 36> rows; // newest at the front
};

/** Contour lines of the spectrum history. */
class V_Contour final : public VBase
{
public:
    void draw(Ctx& ctx) override;

    History<std::array<float, 56>, 36> rows; // newest at the back
    // A row is the mean of kFramesPerRow frames: the map spans about four seconds at 60 fps.
    static constexpr int kFramesPerRow = 7;
    std::array<float, 56> sum {};
    int frames = 0;
    // The rows as drawn: each smoothed with its neighbours in time, so the contours close into
    // hills and valleys instead of running as stripes along single bands or single rows.
    std::array<std::array<float, 56>, 36> field {};

private:
    void drawLevel(Ctx& ctx, float level);
};

/** Seven frequency strata swaying. */
class V_Strata final : public VBase
{
public:
    void draw(Ctx& ctx) override;
};

/** Five drifting dunes, one per frequency region. */
class V_Dune final : public VBase
{
public:
    void draw(Ctx& ctx) override;
};

/** A scrolling envelope of the waveform. */
class V_Tide final : public VBase
{
public:
    struct Col
    {
        float min = 0, max = 0, rms = 0;
    };

    void draw(Ctx& ctx) override;

    History<Col, 900> envelope; // newest at the back
    float gain = 1.0f;
};

/** A 64-bar spectrum with peak marks. */
class V_Bands final : public VBase
{
public:
    void draw(Ctx& ctx) override;
};

} // namespace lirn
