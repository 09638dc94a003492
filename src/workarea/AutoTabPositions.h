#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace workarea {

// One straight piece of a contour, in path order; millimetres.
using ContourSegment = std::pair<glm::vec3, glm::vec3>;

// How automatic tabs are spread along a contour.
enum TabLayout : std::int32_t
{
    kTabsByDistance = 0, // about one tab every distance
    kTabsByNumber = 1,   // count tabs (truncated)
};

// Where the automatic tabs of one contour go, in the frame of its segments: when more than 70 %
// of the contour is straight runs at least a tab wide, on those runs (the longest first) away
// from corners and curves, otherwise evenly along the whole contour. width is the tab's length
// along the path. An input that yields no tabs (a point, one short piece, a count below 1)
// answers an empty list; a layout of another value places tabs only in the even placement,
// at every point kept half a width apart. Pure; any thread.
std::vector<glm::vec3> autoTabPositions(const std::vector<ContourSegment> &segments,
                                        std::int32_t layout, float count, float distance,
                                        float width);

} // namespace workarea
