#pragma once

// The 3D chamfer on drawn shapes as a headless operation: a V-bit or an engraving tool inside,
// outside or along the selected shapes, its depths counted from each group's own top (the
// lowest point of its shapes), level by level around the request's tabs.

#include "OperationResult.h"
#include "Pocket2DGenerator.h"
#include "Profile2DGenerator.h"

class JobContext;

namespace cam {

// Runs the chamfer on the profile's kind of input (the shapes, their tabs and frame): the code
// is kGenerationDone or a GenerationResult refusal (kInvalidRequest for a clearing or drilling
// kind). Progress and Stop through job; throws ToolpathError where the pass processor fails.
// Any thread; the input is the caller's.
OperationResult generateChamfer3D(const Profile2DInput &input, JobContext &job,
                                  const StepObserver *observer = nullptr);

} // namespace cam
