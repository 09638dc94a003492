#include "Pocket2DGenerator.h"

#include "ShapeRun.h"

#include <platform/Job.h>

namespace cam {

OperationResult generatePocket2D(const Pocket2DInput &input, JobContext &job,
                                 const StepObserver *observer,
                                 std::shared_ptr<toolpath::PathHelper> *lastWork)
{
    // Drilling and lines cut along each shape alone; the pocket asks for neither.
    if (input.primary.pathKind == toolpath::Drill || input.primary.pathKind == toolpath::OnLine)
        return refuseRequestKind(job);
    ShapeRunInput run;
    run.primary = &input.primary;
    run.furtherTools = &input.furtherTools;
    run.shapes = &input.shapes;
    run.workFrame = input.workFrame;
    run.selectionCentre = input.selectionCentre;
    return runShapes(run, job, observer, lastWork);
}

} // namespace cam
