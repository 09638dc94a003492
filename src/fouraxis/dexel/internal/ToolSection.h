#pragma once

#include "CylindricalDexelField.h"

#include <cstdint>

namespace fouraxis {

// A flat or ball cutter's section in one plane across the rotary axis: its tip at (x, y) in
// the plane, its axis (dx, dy) a unit vector, half width w in this plane (the cutter's radius
// R at the plane of its tip), to reach along the axis from the tip.
struct ToolSection
{
    double x = 0, y = 0, dx = 1, dy = 0;
    double w = 0, radius = 0, reach = 0;
    bool ball = false;
};

// Takes [from, to] out of the ray, in place; the ray's intervals stay in order.
void cutDexelRay(DexelIntervals &ray, float from, float to);

// Takes the section out of each of the plane's rays it crosses, exactly: ray j from the axis at
// angle j times angleStep, with its cosine and sine given, rays in all.
void cutToolSection(DexelIntervals *row, std::int32_t rays, double angleStep,
                    const double *cosines, const double *sines, const ToolSection &section);

} // namespace fouraxis
