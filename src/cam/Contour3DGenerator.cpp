/*
 * Sets up a one-tool run whose depths follow each group's shape top and leaves the rest to the
 * shared runner.
 */
#include "Contour3DGenerator.h"

#include "ShapeRun.h"

#include <platform/Job.h>

namespace cam {

OperationResult generateContour3D(const Profile2DInput &input, JobContext &job,
                                  const StepObserver *observer)
{
    ShapeRunInput run = oneToolRun(input);
    run.depths = GroupDepths::ShapeTop;
    return runShapes(run, job, observer, nullptr);
}

} // namespace cam
