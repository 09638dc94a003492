#pragma once

#include "../PlannerRecords.h"
#include "RegionEdgeGrid.h"
#include "SegmentIndex.h"

#include <geometry/ClipTypes.h>

#include <vector>

namespace fouraxis::radial {

struct SliceLayer;

// The cut points of a slice's layer path in the slice plane, repeats and the closing point
// dropped.
Clip::PathD layerPathPolygon(const std::vector<ToolPose> &slicePath);

// How deep, at worst, the circle of radius r about the axis lies outside the polygon.
float radialStockDepth(const Clip::PathD &polygon, float r);

Clip::PathD stockCircle(double r, int count);

// The polygon grown by `offset`, clipped to the stock circle of radius r, holes dropped, each
// path resampled at `spacing` at the slice's height.
std::vector<std::vector<Vec3f>> offsetLoopsInStock(const SliceLayer &slice,
                                                   const Clip::PathD &polygon, double offset,
                                                   float spacing, float r);

// The part of the slice plane between the axis and the polygon's far boundary that lies
// outside it: the pockets a tool coming in radially cannot see.
Clip::PathsD radialShadowRegion(const Clip::PathD &polygon);

// Parameters (start, end) along the edge p0-p1 of its pieces inside the region.
std::vector<std::pair<float, float>> edgeIntervalsInRegion(const Vec3f &p0, const Vec3f &p1,
                                                           const Clip::PathsD &region);
// The same, reading only the region's edges that can answer.
std::vector<std::pair<float, float>> edgeIntervalsInRegion(const Vec3f &p0, const Vec3f &p1,
                                                           const RegionEdgeGrid &region);

// The loop's pieces inside the region as runs along its outward normal: a transfer pose at the
// start of each run, then cut poses. With an index, a run breaks where the tool would touch
// the part, so no pose of a run hits what the index holds.
std::vector<ToolPose> loopRunsInRegion(const SliceLayer &slice, const std::vector<Vec3f> &loop,
                                       const Clip::PathsD &region, std::int32_t level,
                                       const SegmentIndex *index = nullptr,
                                       const PlannerParams *params = nullptr);

// The same on the region's edge grid.
std::vector<ToolPose> loopRunsInRegion(const SliceLayer &slice, const std::vector<Vec3f> &loop,
                                       const RegionEdgeGrid &grid, std::int32_t level,
                                       const SegmentIndex *index = nullptr,
                                       const PlannerParams *params = nullptr);

// An offset past which no loop of offsetLoopsInStock(polygon, offset, spacing, r) has a piece
// in the region as loopRunsInRegion finds them (grid is the region's): infinity where the
// polygon is not plainly simple or the region comes near the stock circle, -infinity for an
// empty region.
double regionReachBound(const Clip::PathD &polygon, const Clip::PathsD &region,
                        const RegionEdgeGrid &grid, float spacing, float r);

enum class ClosedLoopForm
{
    Production,   // stock loop, searched directions, transfers
    Research,     // the same on a simplified path polygon
    MiddleSlices, // only the loops' pieces in the radially hidden pockets, untested directions
};

struct ClosedLoopModel
{
    const SegmentRefs *segments = nullptr; // every atomic segment of the model
    const SegmentIndex *index = nullptr;   // over them; may be absent
    float envelopeRadius = 0.0f;
    float topZ = 0.0f;
    float stockCutterRadius = 0.0f;
};

// Concentric closed roughing loops between the stock cylinder and the slice's finishing path,
// from the outside in, joined by checked transfers. The offsets are measured from where the
// roughing tool's centre would touch the part, so a roughing tool wider than the finishing
// one still leaves the allowance. Throws std::runtime_error naming the slice.
std::vector<ToolPose> planClosedRoughingLoops(const SliceLayer &slice,
                                              const std::vector<ToolPose> &slicePath,
                                              const PlannerParams &params, float startAngle,
                                              const ClosedLoopModel &model,
                                              ClosedLoopForm form = ClosedLoopForm::Production);

// The result's poses preceded by closed roughing loops around each slice's poses.
PlannerResult addClosedRoughingLoops(const PlannerParams &params, const PlannerResult &given);

// The model's segment references, slice by slice, with their envelope radius and top Z.
struct ModelSegments
{
    SegmentRefs segments;
    float envelopeRadius = 0.0f;
    float topZ = 0.0f;
};
ModelSegments modelSegmentsOf(const std::vector<SliceLayer> &slices);

} // namespace fouraxis::radial
