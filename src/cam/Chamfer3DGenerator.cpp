#include "Chamfer3DGenerator.h"

#include "ShapeRun.h"

#include <platform/Job.h>

namespace cam {

OperationResult generateChamfer3D(const Profile2DInput &input, JobContext &job,
                                  const StepObserver *observer)
{
    if (!isContourKind(input.params.pathKind))
        return refuseRequestKind(job);
    const std::vector<toolpath::PathGenParams> none;
    ShapeRunInput run;
    run.primary = &input.params;
    run.furtherTools = &none;
    run.shapes = &input.shapes;
    run.tabs = &input.tabs;
    run.workFrame = input.workFrame;
    run.selectionCentre = input.selectionCentre;
    run.depths = GroupDepths::ObjectTop;
    // Both depths from each object's top, as the chamfer's tip offset and end are given.
    run.endFromTop = true;
    run.startFromTop = true;
    return runShapes(run, job, observer, nullptr);
}

} // namespace cam
