#pragma once

#include "MeterBase.h"

namespace lirn
{

struct MeterData;

constexpr int kBalanceBands = 7;
constexpr int kGenres = 5;
extern const char* const kBalanceBandNames[kBalanceBands];
extern const char* const kGenreNames[kGenres];
/** Each genre's expected band level in dB relative to the mean of LOW to HIGH. */
extern const float kBalanceGuides[kGenres][kBalanceBands];

/** Crest factor in dB from the channels whose hold is live; -120 (absent) when neither is. */
float crestFactor(float holdL, float holdR, float rmsL, float rmsR);
/** Power per octave of one balance band from the 8192-point magnitudes, in dB; -200 when the
    band holds no bins at this rate. */
float balanceBandDb(const float* mags, double rate, int band);
/** Band levels relative to the mean of LOW to HIGH (each counted at least 24 dB under the
    loudest of them), floored at -40; false (and relative left alone) when all five are absent,
    as in silence. */
bool relativeBalance(const float (&bandDb)[kBalanceBands], float (&relative)[kBalanceBands]);
/** Whether a band level lies within the 4 dB zone of its guide. */
bool withinGuide(float level, float guide);

struct NumbersGrid
{
    int columns = 1, rows = 6;
};
/** The numbers' grid for a tile: three columns when wide, two when squarish, else one. */
NumbersGrid numbersGrid(float w, float h);

/** The six figures of the numbers meter as printed, in its order. */
struct NumbersText
{
    char value[6][24];
};
void numbersText(const MeterData& md, NumbersText& out);

/** PSR, PLR and crest factor with the PSR history. */
class M_Dynamics : public MBase
{
public:
    void draw(Ctx& ctx) override;
};

/** Technical readings in rows, with warnings in the danger colour. */
class M_Status : public MBase
{
public:
    void draw(Ctx& ctx) override;

private:
    /** Whether fmtBuf is too wide to share the line with name. */
    bool rowWraps(const Ctx& ctx, const char* name) const;
    void row(Ctx& ctx, float top, const char* name, bool danger, bool wraps);
};

/** Seven band levels against the guide of a chosen genre. */
class M_Balance : public MBase
{
public:
    void draw(Ctx& ctx) override;
    /** The guide name steps the genre; it leaves the statistics alone. */
    void action(int action, CanvasControls& controls) override;

    int genreIndex = 0;
    float displayLevel[kBalanceBands] = {};
    bool primed = false;
};

/** Six key figures in a grid that follows the tile's shape. */
class M_Numbers : public MBase
{
public:
    void draw(Ctx& ctx) override;
};

} // namespace lirn
