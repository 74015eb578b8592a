#pragma once

#include "MeterBase.h"

namespace lirn
{

/** Sample peak and RMS of L and R as two vertical bars with holds, clip lamps and overs. */
class M_Level : public MBase
{
public:
    void draw(Ctx& ctx) override;
};

/** The highest true peak as a big readout, and L and R true-peak bars with holds. */
class M_TruePeak : public MBase
{
public:
    void draw(Ctx& ctx) override;
};

} // namespace lirn
