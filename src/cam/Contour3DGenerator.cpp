#include "Contour3DGenerator.h"

#include "ShapeRun.h"

#include <platform/Job.h>

namespace cam {

OperationResult generateContour3D(const Profile2DInput &input, JobContext &job,
                                  const StepObserver *observer)
{
    const std::vector<toolpath::PathGenParams> none;
    ShapeRunInput run;
    run.primary = &input.params;
    run.furtherTools = &none;
    run.shapes = &input.shapes;
    run.tabs = &input.tabs;
    run.workFrame = input.workFrame;
    run.selectionCentre = input.selectionCentre;
    run.depths = GroupDepths::ShapeTop;
    return runShapes(run, job, observer, nullptr);
}

} // namespace cam
