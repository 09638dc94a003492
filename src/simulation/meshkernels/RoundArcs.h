#pragma once

// Rounded vertical corners of 3D models: the model is sliced at the heights its vertical
// faces span, and on every slice contour the runs of points lying on a circle of sensible
// radius are fitted as arcs. Plain values in mm, any thread.

#include <geometry/ClipTypes.h>
#include <geometry/mesh/MeshSlicer.h>

#include <cstdint>
#include <vector>

namespace simulation {

// One arc of a contour: points start .. end - 1 (indices taken modulo the point count; start
// may exceed it) and the circle fitted to them.
struct RoundArc
{
    std::int32_t start = 0;
    std::int32_t end = 0;
    float radius = 0.0f;
    float centerX = 0.0f;
    float centerY = 0.0f;
};

// The circle fitted to points start .. end - 1 of a closed contour without 15 % of the run at
// each end (all of it when fewer than three points would stay); radius 0 when the fit fails.
RoundArc fitArcOfRun(const Clip::PathD &contour, std::int32_t start, std::int32_t end);

// Runs of at least minimumRun points whose local radius (the circle through each point and
// its five neighbours on either side) lies in [minimumRadius, maximumRadius], scanned twice
// round the closed contour so a run may cross its first point; such a run may be reported
// twice. A contour that is one arc all round gives none.
std::vector<RoundArc> findRoundArcs(const Clip::PathD &contour, float minimumRadius,
                                    float maximumRadius, std::int32_t minimumRun);

// Whether the arc turns left (counter-clockwise), judged by its first, middle and end points
// taken modulo the contour's point count, so an arc across the first point is judged by its
// own middle.
bool arcTurnsLeft(const Clip::PathD &contour, const RoundArc &arc);

// The heights (world z) at which the meshes' vertical faces stand: each face's lowest z and
// every further millimetre up to its highest. Ascending; of heights within 0.1 of each other
// only the lowest is kept, so the list does not depend on the order of faces or meshes.
std::vector<float> verticalFaceHeights(const std::vector<SliceMesh> &meshes);

// One model as the analysis takes it: the mesh that is sliced, then the meshes whose vertical
// faces choose the heights (the model and its parts).
struct RoundArcModel
{
    SliceMesh sliced;
    std::vector<SliceMesh> parts;
};

// The radius of the rounded vertical corners: with mode 0 the smallest radius above
// minRadius of arcs that bulge outwards on their contour (convex corners), otherwise the
// largest of arcs that turn against their contour. -1 when no arc qualifies.
float roundArcRadiusOnSlices(const std::vector<RoundArcModel> &models, float minRadius,
                             std::int32_t mode);

} // namespace simulation
