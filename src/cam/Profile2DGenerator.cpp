/*
 * Turns away path kinds that are not contour kinds, then passes the job a one-tool run built from
 * the input.
 */
#include "Profile2DGenerator.h"

#include "ShapeRun.h"

#include <platform/Job.h>

namespace cam {

OperationResult generateProfile2D(const Profile2DInput &input, JobContext &job,
                                  const StepObserver *observer)
{
    if (!isContourKind(input.params.pathKind))
        return refuseRequestKind(job);
    return runShapes(oneToolRun(input), job, observer, nullptr);
}

} // namespace cam
