#pragma once

// The 2D profile as a headless operation: one tool inside or outside the selected closed
// shapes (nested shapes bound one region, rings that would touch join) or along each shape
// itself, level by level, shaped around the holding tabs, with the request's ramps and helical
// entry and retract.

#include "LineShape.h"
#include "OperationResult.h"
#include "Pocket2DGenerator.h"
#include "TabMeshes.h"

#include <toolpath/fitting/PathGenParams.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <vector>

class JobContext;

namespace cam {

struct Profile2DInput
{
    // Its path kind is OnPathInside, OnPathOutside or OnLine; its supportTabList the tabs.
    toolpath::PathGenParams params;
    // The selected shapes in selection order (each id once).
    std::vector<LineShape> shapes;
    // The meshes the request's tabs name that the scene holds.
    std::vector<TabMesh> tabs;
    glm::mat4 workFrame{1.0f};
    glm::vec3 selectionCentre{0.0f};
};

// Runs the profile: the code is kGenerationDone or a GenerationResult refusal
// (kInvalidRequest also for a clearing or drilling kind, kShapeNotClosed for an open shape of
// an inside or outside profile). Lines go nearest first, each from where the one before
// ended. Progress and Stop through job; throws ToolpathError where the pass processor fails.
// Any thread; the input is the caller's.
OperationResult generateProfile2D(const Profile2DInput &input, JobContext &job,
                                  const StepObserver *observer = nullptr);

} // namespace cam
