#pragma once

namespace lirn
{

/** What a level (dBFS, dBTP) or loudness reading holds before anything is measured, and what
    digital silence reads. */
constexpr float kSilentDb = -120.0f;
/** The loudness of a block of digital silence: the silent level less the K-weighting's 0.691. */
constexpr float kSilentLufs = -120.691f;
/** A reading at or below this reads as nothing measured. */
constexpr float kAbsentDb = -99.0f;
/** Below every reading the engine makes: an event value under it (or not a number) counts
    toward no maximum, gate or range. */
constexpr float kUnmeasuredDb = -200.0f;

/** A reading at or below kAbsentDb (or not a number) is absent and shows as a placeholder. */
inline bool isAbsent(float v)
{
    return ! (v > kAbsentDb);
}

} // namespace lirn
