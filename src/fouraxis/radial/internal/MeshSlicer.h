#pragma once

#include "../PlannerMesh.h"

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace fouraxis {

using SlicePoint = std::array<float, 3>;
using SlicePolyline = std::vector<SlicePoint>;
// Polylines per level (0 the lowest), in the frame of the input triangles; a closed polyline
// repeats its first point. Levels without any polyline have no entry.
using LevelContours = std::map<std::int32_t, std::vector<SlicePolyline>>;

// Cuts the planner's mesh with planes perpendicular to a direction, spacing apart from one
// spacing above its lowest point, welds the cut points within the tolerance and orients closed
// contours: outer boundaries counter-clockwise and holes clockwise seen along the direction.
// Levels run on the calling thread's OpenMP team. Holds no state between calls.
class MeshSlicer
{
public:
    // Normalises the direction, floors the spacing at 0.0001 and the tolerance at 0.00001.
    // Throws std::invalid_argument for a zero or non-finite direction or spacing.
    MeshSlicer(const std::array<float, 3> &direction, float layerSpacing, float weldTolerance);

    LevelContours slice(const std::vector<MeshTriangle> &triangles) const;

    // zMin + (k + 1) x spacing while below zMax, each from k rather than a running sum, so the
    // levels neither drift nor stall. Throws std::invalid_argument past a million levels.
    std::vector<float> levelHeights(float zMin, float zMax) const;

    const std::array<float, 3> &direction() const { return m_direction; }
    float layerSpacing() const { return m_layerSpacing; }
    float weldTolerance() const { return m_weldTolerance; }

private:
    std::array<float, 3> m_direction;
    float m_layerSpacing;
    float m_weldTolerance;
};

// One level's segments to polylines: endpoints within w are welded by distance (whatever weld
// cell they fall in), positions snapped to the w grid.
std::vector<SlicePolyline>
chainSegments(const std::vector<std::pair<SlicePoint, SlicePoint>> &segments, float w);

// Orients the closed polylines of one level in place by their nesting depth.
void orientContours(std::vector<SlicePolyline> &polylines, float w);

} // namespace fouraxis
