/*
 * Component-wise helpers for Vec3 values.
 */
#pragma once

#include "../TriDexelProgram.h"

#include <cmath>

namespace tridexel {

inline Vec3 sub(const Vec3 &a, const Vec3 &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

inline double length(const Vec3 &v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// t is not clamped: from 0 to 8, 0.25 gives 2 and 1.5 gives 12.
inline Vec3 lerp(const Vec3 &a, const Vec3 &b, double t)
{
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

} // namespace tridexel
