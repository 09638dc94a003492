#pragma once

#include <cstdint>

namespace gcode {

// What a path move does. The numbers are those the path code has always stored in
// PathMove::kind; a move of any other kind writes no line.
enum PathMoveKind : std::int32_t {
    kTravelMoveKind = 0xFF0000, // a move at the travel height that does not cut
    kCutMoveKind = 0x00FFFF,    // a feed move that cuts
    kRampStartMoveKind = 0xFFFF00, // the first point of a ramp entry, reached without cutting
};

// One tool move of the path code, target position in mm, and the G-code line writer's input.
struct PathMove
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    std::int32_t kind = 0; // a PathMoveKind
    std::uint64_t aux = 0;
    std::uint8_t auxFlag = 0;
    std::int32_t auxValue = 0;
};

// Same position: x, y and z exactly equal (a NaN never matches).
inline bool operator==(const PathMove &a, const PathMove &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator!=(const PathMove &a, const PathMove &b)
{
    return !(a == b);
}

} // namespace gcode
