#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace fouraxis {

// A pose of a finishing layer: its position (mm), its tool direction (any length) and whether
// it must stay.
struct SimplifyPoint
{
    std::array<float, 3> position{};
    std::array<float, 3> direction{};
    std::uint8_t fixed = 0;
};

struct SimplifyResult
{
    std::vector<std::uint64_t> retained; // ascending input positions
    std::uint64_t freePointCount = 0;
    std::uint64_t retainedFreePointCount = 0;
};

// The points of one layer that stay when the others lie within tolerance (mm) of the retained
// chord and the tool direction turns by no more than angle (radians) within a run. Negative
// tolerance or angle count as 0. Any thread.
SimplifyResult simplifyLayerPath(const std::vector<SimplifyPoint> &points, float tolerance,
                                 float angle);

} // namespace fouraxis
