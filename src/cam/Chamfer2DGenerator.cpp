/*
 * Hands a chamfer request to the shared shape runner as a one-tool run with one-layer levels, once
 * its path kind has passed as a contour kind.
 */
#include "Chamfer2DGenerator.h"

#include "ShapeRun.h"

#include <platform/Job.h>

namespace cam {

OperationResult generateChamfer2D(const Chamfer2DInput &input, JobContext &job,
                                  const StepObserver *observer)
{
    if (!isContourKind(input.params.pathKind))
        return refuseRequestKind(job);
    ShapeRunInput run = oneToolRun(input);
    run.levels = LevelPasses::OneLayer;
    return runShapes(run, job, observer, nullptr);
}

} // namespace cam
