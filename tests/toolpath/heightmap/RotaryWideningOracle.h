#pragma once

#include <toolpath/heightmap/FBVH.h>

namespace rotarywideningoracle {

// The widening as the plain scan states it: every part cell of every row in reach against every
// cell, the whole circumference where the row comes nearer the axis than the tool reaches,
// else the columns the nearest radius lets the tool reach. Slow; the reference.
fbvh::HeightGrid widenByFullScan(const fbvh::FBVH &g, const fbvh::HeightGrid &part);

} // namespace rotarywideningoracle
