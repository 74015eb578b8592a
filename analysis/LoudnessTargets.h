#pragma once

namespace lirn
{

/** A loudness target: integrated level and true-peak ceiling; lufs 0 means none. */
struct Target
{
    const char* name;
    float lufs;
    float ceiling;
};

constexpr int kNumTargets = 9;
constexpr int kNoTarget = kNumTargets - 1;
extern const Target kTargets[kNumTargets];

/** An index clamped into the table: what an out-of-range index stands for. */
int clampTarget(int index);
/** The target for any index, clamped as clampTarget does. */
const Target& targetAt(int index);

inline bool targetExists(const Target& t)
{
    return t.lufs != 0.0f;
}

} // namespace lirn
