#pragma once

#include "MeshSlicer.h"
#include "../PlannerMesh.h"
#include "../PlannerRecords.h"

#include "../../layer_planner/internal/AtomLayers.h"

#include <geometry/ClipTypes.h>

#include <cstdint>
#include <vector>

namespace fouraxis::radial {

// A circular run of free tool directions among the 72 in the slice plane, 5 degrees apart.
struct DirectionRun
{
    std::array<std::uint64_t, 2> mask{}; // bit k: direction k
    float startAngle = 0.0f;             // half a step before the first direction
    float span = 0.0f;                   // directions x 5 degrees
};

// A short straight piece of a slice contour.
struct AtomicSegment
{
    Vec3f start{};
    Vec3f end{};
    Vec3f boxMin{};
    Vec3f boxMax{};
    Vec3f surfacePoint{}; // reference point on the part contour
    Vec3f centerPoint{};  // tool-centre point (offset layers only)
    Vec3f normal{};       // outward, surfacePoint to centerPoint (offset layers only)
    std::vector<DirectionRun> freeDirections;
    std::uint8_t covered = 0;
};

// One section plane across the rotary axis that met the part.
struct SliceLayer
{
    std::int32_t index = 0; // level k lies k + 1 spacings above the part's lowest point
    float height = 0.0f;
    std::vector<std::vector<AtomicSegment>> contours;
};

// Raw layers: one atomic segment per contour edge of the section, an open contour closed by a
// straight segment. Spacing floored at 0.001, tolerance at 0.0001; slices along +Z.
std::vector<SliceLayer> buildSliceLayers(const PlannerMesh &mesh, float spacing, float tolerance);

// Layers of tool-centre loops: each section grown by the finishing tip radius (plus a positive
// extra offset), resampled at the atomic spacing, each segment with its nearest part point.
std::vector<SliceLayer> buildOffsetSliceLayers(const PlannerMesh &mesh, const PlannerParams &params,
                                               float extraOffset);

// The nearest point on a level's polylines; the point itself when none has two points. On equal
// distances the earlier edge wins, polyline by polyline, edge by edge.
Vec3f closestPointOnContours(const Vec3f &point, const std::vector<SlicePolyline> &polylines);

// closestPointOnContours through a box tree over the level's edges: the same point to the bit.
// Holds a reference to the polylines, which must outlive it.
class ContourNearestPoints
{
public:
    explicit ContourNearestPoints(const std::vector<SlicePolyline> &polylines);
    Vec3f closestPoint(const Vec3f &point) const;

private:
    const std::vector<SlicePolyline> &m_polylines;
    std::vector<std::int64_t> m_firstEdge; // running number of each polyline's first edge
    layerplanner::ContourSegmentBvh m_tree;
};

// A level's polylines grown by the tip radius + max(extra, 0) + 0.002 and resampled at the
// atomic spacing, at height z, without a repeated closing point.
std::vector<std::vector<Vec3f>> offsetSliceContours(const std::vector<SlicePolyline> &polylines,
                                                    const PlannerParams &params, float z,
                                                    float extraOffset);

// max(3, ceil(L / spacing)) points equally spaced by arc length from the first point; empty for
// two points or fewer or a perimeter of 1e-8 or less.
std::vector<Vec3f> resampleClosedLoop(const std::vector<Vec3f> &loop, float spacing);
std::vector<Vec3f> resamplePathLoop(const Clip::PathD &path, float z, float spacing);

} // namespace fouraxis::radial
