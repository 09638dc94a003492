#pragma once

#include <toolpath/heightmap/FBVH.h>

#include <cstdint>

namespace rotarywideningoracle {

// A cell of the grid without part.
constexpr float kNoPart = 100000.0f;

// The widening of a 20 mm bar in cells of 0.5 mm, `rows` of them along the axis, with the
// tool's knife map.
void setUpWidening(fbvh::FBVH &g, int rows, std::int32_t profile, float width, float angle,
                   float tipRadius, float taperHeight);

// The widening as the plain scan states it: every part cell of every row in reach against every
// cell, the whole circumference where the row comes nearer the axis than the tool reaches,
// else the columns the nearest radius lets the tool reach. Slow; the reference.
fbvh::HeightGrid widenByFullScan(const fbvh::FBVH &g, const fbvh::HeightGrid &part);

} // namespace rotarywideningoracle
