#pragma once

#include "MiddleToolPlan.h"

#include <geometry/ClipTypes.h>

#include <array>
#include <cstdint>
#include <vector>

namespace fouraxis::middletool {

// Polygons here are closed double paths in the slice plane (mm, origin on the rotary axis),
// the last point not repeated.

// A piece of a pose move inside one rest polygon; t0 < t1 along the move.
struct RestSegmentPiece
{
    radial::Vec3f start{};
    radial::Vec3f end{};
    float t0 = 0;
    float t1 = 0;
    std::int32_t polygon = -1; // in the rest polygon set
};

// Every point between the axis and some boundary point of the polygons on the ray from the
// axis: the union of the triangles from the origin to every edge, at 6 decimals.
Clip::PathsD radialHull(const Clip::PathsD &polygons);

// What a tool coming in from outside along rays cannot see of the polygons: their radial hull
// less the polygons (non-zero, 6 decimals). Clip errors for out-of-range coordinates pass
// through.
Clip::PathsD computeRestPolygons(const Clip::PathsD &polygons);

// The union of the closed loops the finishing cut poses of one layer form: a run that comes
// back to its start within 0.0001 mm and encloses more than 1e-10 mm^2.
Clip::PathsD buildFinishingLoops(const MiddleToolPlan &plan, std::int32_t layer);

// One polygon per contour of at least 3 edges: the edges' start points.
Clip::PathsD sliceContourPolygons(const MiddleSlice &slice);

// The polygon holding the point, -1 for none: even-odd over the set, so a hole of an outer
// polygon is outside; a point within 0.001 mm of an edge belongs to that edge's polygon.
std::int32_t findContainingPolygon(const Clip::PointD &point, const Clip::PathsD &polygons);

// The pieces of the move p0-p1 inside the polygons, in order along the move; crossings closer
// than 1e-6 in the move's parameter merge, and a touch at a vertex gives nothing.
std::vector<RestSegmentPiece> clipSegmentToRest(const radial::Vec3f &p0, const radial::Vec3f &p1,
                                                const Clip::PathsD &polygons);

} // namespace fouraxis::middletool
