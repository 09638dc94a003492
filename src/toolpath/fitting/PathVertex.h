#pragma once

#include <cstdint>

namespace toolpath {

// One vertex of a generated path, in mm, with the kind of move that reaches it.
struct PathVertex
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    std::uint32_t kind = 0; // kBurnVertex or kTravelVertex
};

// Kinds of path vertices: reached by a burning (cutting) move, or by a travel move. The numbers
// are those the path generators have always marked their vertices with.
constexpr std::uint32_t kBurnVertex = 0xFFFF;
constexpr std::uint32_t kTravelVertex = 0xFF0000;

} // namespace toolpath
