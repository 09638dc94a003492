#pragma once

// Laser image commands from the moves of a generated path.

#include <gcode/text/GCodeObject.h>

#include <memory>
#include <vector>

namespace toolpath {

struct PathHelper;

// One command per move of helper's moves, in order, at z 0: a cut move burns to its point
// (GImageCodeLaserON), any other move goes there with the laser off (GImageCodeMove at feed
// 100). Empty for a null helper or one without moves.
std::vector<std::unique_ptr<gcode::GCodeObject>>
laserCodesFromVertices(const std::shared_ptr<PathHelper> &helper);

} // namespace toolpath
