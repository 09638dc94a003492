#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace toolpath {

enum MoveType : std::uint8_t {
    Noop_move = 0,
    Linear_move = 1,
    Arc_move_cw = 2,
    Arc_move_ccw = 3,
    Count = 4,
};

// One fitted piece of a path: a polyline run (every arc field zero, at least two points) or a
// circular arc (no points). Directions are seen from +Z.
struct ArcFitterSegment
{
    MoveType path_type = Noop_move;
    glm::vec3 arc_start_point{0.0f};
    glm::vec3 arc_end_point{0.0f};
    glm::vec3 arc_center{0.0f}; // z: mean of the first and last defining point
    double arc_radius = 0.0;
    std::uint64_t arc_start_index = 0; // indexes into the fitted point list
    std::uint64_t arc_end_index = 0;
    std::vector<glm::vec3> polyline_point;
};

inline bool isArc(const ArcFitterSegment &s)
{
    return s.path_type == Arc_move_cw || s.path_type == Arc_move_ccw;
}
inline bool isLine(const ArcFitterSegment &s) { return s.path_type == Linear_move; }
inline bool isWholeCircle(const ArcFitterSegment &s)
{
    return s.arc_start_point == s.arc_end_point && s.arc_start_index != s.arc_end_index;
}

} // namespace toolpath
