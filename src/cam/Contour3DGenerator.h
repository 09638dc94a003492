#pragma once

// The 3D contour on drawn shapes as a headless operation: one tool inside, outside or along the
// selected shapes, or clearing them, each group's end depth counted from the lowest point of
// its shapes, level by level around the request's tabs.

#include "OperationResult.h"
#include "Pocket2DGenerator.h"
#include "Profile2DGenerator.h"

class JobContext;

namespace cam {

// Runs the contour on the profile's kind of input (the shapes, their tabs and frame): the code
// is kGenerationDone or a GenerationResult refusal (kInvalidRequest for drilling). Progress and
// Stop through job; throws ToolpathError where the pass processor fails. Any thread; the input
// is the caller's.
OperationResult generateContour3D(const Profile2DInput &input, JobContext &job,
                                  const StepObserver *observer = nullptr);

} // namespace cam
