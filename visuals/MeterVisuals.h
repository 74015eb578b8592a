#pragma once

#include "History.h"
#include "VisualBase.h"

#include <cstdint>
#include <vector>

namespace lirn
{

/** Tonal balance in seven bands against a reference curve, over water. */
class V_Horizon final : public VMeterBase
{
public:
    void draw(Ctx& ctx) override;

    float ref[7] = { 4, 8, 5, 3, -4, -7, -10 };
    float band[7] = {};
    bool primed = false;
};

/** Short-term loudness as a ring against the target rings. */
class V_Target final : public VMeterBase
{
public:
    void draw(Ctx& ctx) override;

    float blobRadius = 0.0f;
    float targetGlow = 0.0f;
};

/** True peak over the last minute against the ceiling. */
class V_Trail final : public VMeterBase
{
public:
    struct Spark
    {
        float x = 0, y = 0, age = 0;
    };

    void draw(Ctx& ctx) override;

    History<Spark, 12> sparks; // oldest first
    int64_t overs = 0;
    InkMap ink;
};

/** Momentary and short-term loudness over 90 seconds. */
class V_River final : public VMeterBase
{
public:
    void draw(Ctx& ctx) override;

    /** The side of its line the target's label takes; it changes only for a clearly better one. */
    bool labelBelow = false;
};

/** Stereo width per band and correlation as breathing loops. */
class V_Breath final : public VMeterBase
{
public:
    void draw(Ctx& ctx) override;

    float widths[8] = {};
    float corr = 1.0f;
};

/** Distance to the loudness target and to the true-peak ceiling as two columns. */
class V_Headroom final : public VMeterBase
{
public:
    struct Mote
    {
        float x = 0, offset = 0, speed = 0, phase = 0;
    };

    void draw(Ctx& ctx) override;

    std::vector<Mote> motes;

private:
    struct Column;
    void drawColumn(Ctx& ctx, const Column& c);
};

} // namespace lirn
