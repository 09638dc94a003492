#include "Chamfer3DGenerator.h"

#include "ShapeRun.h"

#include <platform/Job.h>

namespace cam {

OperationResult generateChamfer3D(const Profile2DInput &input, JobContext &job,
                                  const StepObserver *observer)
{
    if (!isContourKind(input.params.pathKind))
        return refuseRequestKind(job);
    ShapeRunInput run = oneToolRun(input);
    run.depths = GroupDepths::ObjectTop;
    // Both depths from each object's top, as the chamfer's tip offset and end are given.
    run.endFromTop = true;
    run.startFromTop = true;
    return runShapes(run, job, observer, nullptr);
}

} // namespace cam
