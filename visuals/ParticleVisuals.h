#pragma once

#include "History.h"
#include "P2.h"
#include "ParticlePool.h"
#include "VisualBase.h"

#include <array>

namespace lirn
{

/** 128 spectral rays around a core that swells with the bass. */
class V_Burst final : public VBase
{
public:
    void draw(Ctx& ctx) override;
};

/** Drops falling from the frequency bands. */
class V_Rain final : public VBase
{
public:
    struct Drop
    {
        float x = 0, y = 0, speed = 0, length = 0, alpha = 0, hue = 0;
    };

    void draw(Ctx& ctx) override;

    ParticlePool<Drop, 900> drops;
};

/** A comet on a wandering path, sparks on onsets. */
class V_Comet final : public VBase
{
public:
    struct Spark
    {
        float x = 0, y = 0, vx = 0, vy = 0, life = 0;
    };
    static constexpr int kSparksPerHit = 10;

    void draw(Ctx& ctx) override;

    float phase = 0;
    History<P2, 300> path;
    // Sparks stop expiring when the clock stands still while hits keep coming: a full pool
    // skips new ones instead of growing.
    ParticlePool<Spark, 200> sparks;
    float prevHit = 0;
};

/** Spectral peaks as stars joined by lines. */
class V_Constellation final : public VBase
{
public:
    void draw(Ctx& ctx) override;

    std::array<float, 94> starY {}; // bands 1..94
    bool primed = false;
};

/** 1400 dots drifting in a flow field. */
class V_Nebula final : public VBase
{
public:
    struct Pt
    {
        float u = 0, v = 0;
        int band = 0;
    };
    static constexpr int kDots = 1400;

    void draw(Ctx& ctx) override;

    std::array<Pt, kDots> dots {};
    bool primed = false;
};

/** A grid of flickering dashes. */
class V_Static final : public VBase
{
public:
    void draw(Ctx& ctx) override;
};

/** 96 bodies orbiting at band radii with trails. */
class V_Orbit final : public VBase
{
public:
    static constexpr int kBodies = 96, kTrail = 24;

    void draw(Ctx& ctx) override;

    std::array<float, kBodies> angle {};
    std::array<std::array<P2, kTrail>, kBodies> trail {};
    int head = 0;
    bool primed = false;
};

} // namespace lirn
