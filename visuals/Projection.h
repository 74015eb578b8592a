#pragma once

#include "P2.h"

#include <cmath>

namespace lirn
{

/** A perspective view of 3-D points, y down as on screen: a point is turned by the yaw about
    the vertical axis, then tipped by the pitch about the horizontal axis, and divided by its
    depth from the eye. The screen centre is where the axis of view meets the screen. */
struct Camera
{
    float cx = 0, cy = 0;
    float yawCos = 1, yawSin = 0;
    float pitchCos = 1, pitchSin = 0;
    float distance = 3.2f; // from the eye to the origin
    float focal = 1.0f;    // pixels per unit at depth 1

    void setYaw(float angle)
    {
        yawCos = std::cos(angle);
        yawSin = std::sin(angle);
    }

    P2 project(float x, float y, float z) const
    {
        const float xr = x * yawCos - z * yawSin;
        const float zr = x * yawSin + z * yawCos;
        const float depth = distance - pitchSin * y + pitchCos * zr;
        const float s = focal / depth;
        return { cx + xr * s, cy + (pitchCos * y + pitchSin * zr) * s };
    }
};

} // namespace lirn
