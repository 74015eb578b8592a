#pragma once

#include "MeterBase.h"

namespace lirn
{

/** Momentary, short-term and integrated loudness as large numbers, with LRA, PLR, the
    short-term maximum and the integrated level against the selected target. */
class M_Loudness : public MBase
{
public:
    void draw(Ctx& ctx) override;
    /** The target row steps through the targets; RESET as every meter. */
    void action(int action, CanvasControls& controls) override;
};

/** Momentary and short-term loudness history with the integrated level and the target. */
class M_LoudHist : public MBase
{
public:
    void draw(Ctx& ctx) override;
};

} // namespace lirn
