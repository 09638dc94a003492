#pragma once

// The 3D chamfer along a solid's edges as a headless operation: the border loops of the
// selected faces, offset to the side away from their object by the tool's reach and cut level
// by level over the object's height, a toolpath per group of loops.

#include "LineShape.h"
#include "OperationResult.h"
#include "Pocket2DGenerator.h"

#include <geometry/Box3.h>
#include <toolpath/fitting/PathGenParams.h>

#include <glm/mat4x4.hpp>

#include <functional>
#include <vector>

class JobContext;

namespace cam {

// One border loop of a selected face set, as a closed line drawing in the world, and the world
// box of the whole object it lies on.
struct ChamferEdge
{
    LineShape loop;
    Box3 objectBox;
};

struct Chamfer3DEdgesInput
{
    // Its depths are set per group from the loops' own heights.
    toolpath::PathGenParams params;
    std::vector<ChamferEdge> edges;
    // Scene to work frame: the inverse of the coordinate node's world matrix.
    glm::mat4 workFrame{1.0f};
};

// Runs the chamfer: kGenerationDone (nothing for a kind other than inside or outside),
// kInvalidRequest for a value that is not finite, kNoMachinableRegion when no loops (or
// crossing ones) bound a region. The toolpaths are in layer 0, one per group cut, with the
// request of each; processingTime their sum. Progress a step per level ("1/1", observer as the
// pocket's), Stop after each (JobCancelled). Any thread; the input is the caller's.
OperationResult generateChamfer3DEdges(const Chamfer3DEdgesInput &input, JobContext &job,
                                       const StepObserver *observer = nullptr);
// One group of the run at the request's depths: each edge (its object's box beside it) becomes
// a contour offset by the tool radius plus params.chamferTipOffset to the side away from its
// box, cut level by level over its box's height; the group's toolpath goes to layer 0 of made
// with the request, its time added. Nothing for no contour or no step down. levelDone runs
// after each level.
void chamferEdgeGroup(const std::vector<ChamferEdge> &edges, const glm::mat4 &workFrame,
                      const toolpath::PathGenParams &params, OperationResult &made,
                      const std::function<void()> &levelDone);

} // namespace cam
