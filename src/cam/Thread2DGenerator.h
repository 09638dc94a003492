#pragma once

// The 2D thread milling as a headless operation: a thread mill's helical passes at the circles
// drawn in the work area, inside (holes) or outside (bosses), nearest first from the start.

#include "LineShape.h"
#include "OperationResult.h"
#include "Pocket2DGenerator.h"
#include "ThreadPathRequest.h"

#include <glm/mat4x4.hpp>

#include <memory>
#include <vector>

class JobContext;

namespace toolpath {
struct PathHelper;
}

namespace cam {

struct Thread2DInput
{
    toolpath::Thread2DPathRequest request;
    // The selected circles in selection order.
    std::vector<LineShape> circles;
    glm::mat4 workFrame{1.0f};
};

// Runs the threads: the code is a ThreadResult (kThreadDone, or a refusal; kThreadHoleUnderTool
// with the passes of the other holes), the passes one toolpath under layer 0. Progress a step
// per hole (observer as the pocket's: "1/1" and the holes), Stop after each hole
// (JobCancelled). lastWork, when given, receives a path work object holding the run's moves
// (null when none were made). Any thread; the input is the caller's.
OperationResult generateThread2D(const Thread2DInput &input, JobContext &job,
                                 const StepObserver *observer = nullptr,
                                 std::shared_ptr<toolpath::PathHelper> *lastWork = nullptr);

} // namespace cam
