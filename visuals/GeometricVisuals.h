#pragma once

#include "ParticlePool.h"
#include "VisualBase.h"

#include <array>

namespace lirn
{

/** Rings shaped by the spectrum flying through a tunnel. */
class V_Tunnel final : public VBase
{
public:
    static constexpr int kPoints = 48;
    struct Ring
    {
        std::array<float, kPoints> shape {};
        float z = 0, twist = 0;
    };

    void draw(Ctx& ctx) override;

    // At most about 7 rings a second live 2.3 seconds each; the room to spare is for long frames.
    ParticlePool<Ring, 32> rings;
    float spawn = 0;
};

/** A spectrum mirrored left-right and up-down. */
class V_Mirror final : public VBase
{
public:
    void draw(Ctx& ctx) override;
};

/** Two sets of expanding rings forming a moiré. */
class V_Moire final : public VBase
{
public:
    void draw(Ctx& ctx) override;
};

/** A grid rippled radially by the bass. */
class V_Lattice final : public VBase
{
public:
    static constexpr int kMaxCols = 40, kMaxRows = 30;

    void draw(Ctx& ctx) override;
};

/** Four threads of the waveform woven across the tile. */
class V_Weave final : public VBase
{
public:
    void draw(Ctx& ctx) override;
};

/** Three nested rotating triangles for low, mid and high. */
class V_Prism final : public VBase
{
public:
    void draw(Ctx& ctx) override;
};

} // namespace lirn
