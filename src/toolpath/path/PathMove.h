#pragma once

#include <cstdint>

namespace toolpath {

// Move kinds, also the preview colour (24-bit RGB) of the move.
constexpr std::int32_t kTravelMoveKind = 0xFF0000; // at the travel height
constexpr std::int32_t kCutMoveKind = 0x00FFFF;

// One tool move, target position in mm.
struct PathMove
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    std::int32_t kind = 0;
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

} // namespace toolpath
