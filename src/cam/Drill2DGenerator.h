#pragma once

// The 2D drilling as a headless operation: a drill point at the centre of each selected
// graphic at every depth level, with the request's retract cycle, the holes nearest first,
// each from the one before.

#include "OperationResult.h"
#include "PassRules.h"

#include <geometry/Box3.h>
#include <geometry/FlaggedContour.h>
#include <toolpath/fitting/PathGenParams.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

class JobContext;

namespace toolpath {
struct PathHelper;
}

namespace cam {

// A line drawing's positions and the matrix that places them in the world.
struct PlacedDrawing
{
    std::vector<glm::vec3> positions;
    glm::mat4 worldMatrix{1.0f};
};

// A selected graphic as the drilling reads it.
struct DrillHole
{
    std::string id;
    // The graphic's own positions and placement: where its chain starts and ends.
    std::vector<glm::vec3> positions;
    glm::mat4 worldMatrix{1.0f};
    // Its world box, whose centre the drill marker takes.
    Box3 worldBox;
    // Every line drawing with points of its tree, parent first: the contours whose centre
    // is drilled.
    std::vector<PlacedDrawing> drawings;
};

struct Drill2DInput
{
    // Its path kind is Drill.
    toolpath::PathGenParams params;
    // The selected graphics in selection order.
    std::vector<DrillHole> holes;
    glm::mat4 workFrame{1.0f};
    // The centre of the selection's world box, for the centre-first and centre-last orders.
    glm::vec3 selectionCentre{0.0f};
};

// The drill points of the levels at the centre of the contours into helper, with the
// request's retract cycle (retractMode 0 straight, 1 up to retractZ, 2 up by retractDistance
// after every level; other values none). No point at the end depth itself.
void drillLevels(toolpath::PathHelper &helper, const std::vector<FlaggedContour> &contours,
                 const toolpath::PathGenParams &params, const DepthLevels &levels);

// Drills the holes: per hole with a contour and levels, a drill marker (OperationResult::
// drillMarks) and the toolpath of its points in layer 0. The code is kGenerationDone, or
// kInvalidRequest for a request unusableValue refuses (or another kind). No point at the end
// depth itself: with the final level the drill stops its allowance above it. Progress through
// job, a step per hole; a stop seen at the start throws JobCancelled, one seen after a hole
// ends the run with kGenerationStopped and the holes drilled so far. Any thread; the input is
// the caller's.
OperationResult generateDrill2D(const Drill2DInput &input, JobContext &job);

} // namespace cam
