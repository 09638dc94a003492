/*
 * Turns a path's moves into laser image codes, one per move and in the same order, at height 0:
 * cuts switch the laser on, and every other move becomes a plain one.
 */
#include "internal/LaserCodes.h"

#include "../path/PathHelper.h"

namespace toolpath {

std::vector<std::unique_ptr<gcode::GCodeObject>>
laserCodesFromVertices(const std::shared_ptr<PathHelper> &helper)
{
    std::vector<std::unique_ptr<gcode::GCodeObject>> codes;
    // A missing path gives an empty list.
    if (!helper)
        return codes;
    codes.reserve(helper->moves.size());
    for (const PathMove &m : helper->moves) {
        const glm::vec3 at(static_cast<float>(m.x), static_cast<float>(m.y), 0.0f);
        if (m.kind == kCutMoveKind) {
            codes.push_back(std::make_unique<gcode::GImageCodeLaserON>(at));
        } else {
            auto move = std::make_unique<gcode::GImageCodeMove>(at);
            move->feed = 100.0f;
            codes.push_back(std::move(move));
        }
    }
    return codes;
}

} // namespace toolpath
