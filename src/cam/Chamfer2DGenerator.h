#pragma once

// The 2D chamfer as a headless operation: a V-bit or an engraving tool inside or outside the
// selected closed shapes (nested shapes bound one region, rings that would touch join) or along
// each shape itself, level by level with the one-layer pass generator and without tabs.

#include "LineShape.h"
#include "OperationResult.h"
#include "Pocket2DGenerator.h"

#include <toolpath/fitting/PathGenParams.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <vector>

class JobContext;

namespace cam {

struct Chamfer2DInput
{
    // Its path kind is OnPathInside, OnPathOutside or OnLine; the cone's reach is its offset.
    toolpath::PathGenParams params;
    // The selected line drawings in selection order (each id once).
    std::vector<LineShape> shapes;
    glm::mat4 workFrame{1.0f};
    glm::vec3 selectionCentre{0.0f};
};

// Runs the chamfer: the code is kGenerationDone or a GenerationResult refusal (kInvalidRequest
// also for a clearing or drilling kind, kShapeNotClosed for an open shape inside or outside).
// Lines go nearest first by their first positions. Progress and Stop through job; throws
// ToolpathError where the pass generator fails. Any thread; the input is the caller's.
OperationResult generateChamfer2D(const Chamfer2DInput &input, JobContext &job,
                                  const StepObserver *observer = nullptr);

} // namespace cam
