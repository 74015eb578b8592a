#pragma once

#include "History.h"
#include "ParticlePool.h"
#include "VisualBase.h"

namespace lirn
{

/** Three flower outlines for low, mid and high. */
class V_Bloom final : public VBase
{
public:
    void draw(Ctx& ctx) override;
};

/** Rings fired by kicks and onsets. */
class V_Pulse final : public VBase
{
public:
    struct Wave
    {
        float radius = 0, life = 0, thickness = 0;
    };

    void draw(Ctx& ctx) override;

    float prevKick = 0, prevHit = 0;
    // Kick and hit waves alike are skipped once 14 exist: with the clock standing still
    // none expires.
    ParticlePool<Wave, 14> waves;
};

/** A heart-monitor trace on a grid. */
class V_Cardio final : public VBase
{
public:
    void draw(Ctx& ctx) override;

    float beat = 0;
    // A sample a frame: three seconds across the tile at 60 frames/s, six in a 30 fps film.
    History<float, 180> trace; // newest at the back
    InkMap ink;
};

/** A ring of rings with spectral spokes. */
class V_Halo final : public VBase
{
public:
    void draw(Ctx& ctx) override;
};

/** A dark disc with a spectral corona. */
class V_Eclipse final : public VBase
{
public:
    void draw(Ctx& ctx) override;
};

/** A twisting 3-D ribbon carrying the recent peak level. */
class V_Ribbon final : public VBase
{
public:
    void draw(Ctx& ctx) override;

    float smoothPeak = 0;
    History<float, 96> heights; // newest at the front
};

} // namespace lirn
