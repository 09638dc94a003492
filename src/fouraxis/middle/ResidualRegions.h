#pragma once

#include "../collision/MeshCollisionGeometry.h"
#include "../job/StageRecords.h"
#include "../layer_planner/SlicePlannerRecords.h"
#include "../layers/CombinedMds.h"
#include "../sections/LayeredSections.h"

#include <geometry/ClipTypes.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

class JobContext;

namespace fouraxis {

// One edge of a slice contour in the planning frame, with its box and midpoint.
struct MiddleMdsSegment
{
    std::array<float, 3> a{};
    std::array<float, 3> b{};
    std::array<float, 3> min{};
    std::array<float, 3> max{};
    std::array<float, 3> mid{};
    std::vector<std::int32_t> reserved; // left to the middle planner
};

struct MiddleMdsLayer
{
    std::int32_t layerIndex = 0;
    float z = 0;                                             // planning z of the layer's poses
    std::vector<std::vector<MiddleMdsSegment>> segmentLists; // one per slice contour
};

// A pose of boundary A in the planning frame, in the planner's record form.
struct MiddleMdsPose
{
    std::int32_t layerIndex = 0;
    std::int32_t source = -1;
    std::int32_t flag = 0;
    std::int32_t kind = 1; // boundary pose
    std::array<float, 3> position{};
    std::array<float, 3> reference{}; // the position again
    std::array<float, 3> axis{};      // unit
    float angle = 0;                  // atan2(axis y, axis x)
    float referenceAngle = 0;
};

// What the middle planner starts from: boundary A and the slices of its layers in the job's
// planning frame, and the stock and safe radii.
struct MiddleMdsInput
{
    PlanningTransform frame{};
    std::array<float, 3> sliceAxis{1, 0, 0};
    std::vector<MiddleMdsLayer> layers; // in boundary A's order
    std::vector<MiddleMdsPose> poses;   // all layers in order
    float stockRadius = 0;
    float safeRadius = 0; // stock radius + tool radius + 0.002
};

struct ResidualLayer
{
    Clip::PathsD restRegions; // planning x'y', mm
    std::int32_t layerIndex = -1;
    float height = 0; // planning z of the layer's plane

    bool valid = false;
};

using ResidualRegionSet = std::map<std::int32_t, ResidualLayer>;

// What the middle stage asks of the layer planner for boundary A: the middle tool, the slice
// spacing and the finish settings it shares (sampling spacing, reach length, shortest MDS
// segment by length and by atoms), closed contours along the slice axis; normalised as the
// planner reads it. Throws std::invalid_argument for a zero slice axis.
layerplanner::SlicePlannerParams
middleResidualPlannerParams(const tridexel::CutterShape &middleTool, float sliceSpacing,
                            float atomicSpacing, float finishToolLength, float minSegmentLength,
                            std::int32_t minSegmentAtoms, const std::array<float, 3> &axis);

// Boundary A from the two planner results of the middle tool: the safe-contour detours
// spliced into the closed backbone, then every layer's loop snapped onto its slice plane.
// Throws std::runtime_error when the result is empty, a layer has no slice outline or a loop
// does not close.
CombinedMds spliceBoundaryA(const CombinedMds &backbone, const CombinedMds &safe,
                            const LayerContourMap &envelopes, const LayerContourMap &safeContours,
                            const LayerContourMap &slices, const std::array<float, 3> &axis,
                            float atomicSpacing, float toolRadius, float toolLength);

// Boundary A of the middle tool from the middle slices: the slices' safe outer contours for the
// tool radius, their connected largest loops and tool-centre envelopes, the closed-backbone and
// safe-contour MDS of the layer planner, spliced and snapped as spliceBoundaryA does. Throws
// std::invalid_argument for a zero slice axis, std::runtime_error as spliceBoundaryA and the
// planners do; JobCancelled once the job is stopped.
CombinedMds runMiddleResidualMds(const SliceSet &slices, const FinishParams &finish,
                                 const RestParams &rest, float bridgeWidth,
                                 JobContext *job = nullptr);

// The snapping and checks alone, on a boundary A already spliced.
void snapBoundaryAToSlices(CombinedMds &boundaryA, const LayerContourMap &slices,
                           const std::array<float, 3> &axis);

// The middle planner's input. Throws std::runtime_error for a layer without slice outlines
// and for no usable layer.
MiddleMdsInput buildMiddleMdsInput(const PlanningTransform &frame, float stockRadius,
                                   const CombinedMds &boundaryA, const LayerContourMap &slices,
                                   const std::array<float, 3> &axis, float toolRadius);

// Per layer, what lies between the rotary axis and boundary A along some radial ray but
// outside the region boundary A encloses. Layers run on the OpenMP team, each into its own
// slot; the first error is rethrown after the loop; JobCancelled once the job is cancelled.
ResidualRegionSet buildResidualRegions(const MiddleMdsInput &input, JobContext *job = nullptr);

// The layers holding a rest region of at least minArea mm² (0.05 in the middle stage), in
// ascending order.
std::vector<std::int32_t> layersWithRest(const ResidualRegionSet &regions, double minArea = 0.05);

} // namespace fouraxis
