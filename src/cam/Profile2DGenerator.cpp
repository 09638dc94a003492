#include "Profile2DGenerator.h"

#include "ShapeRun.h"

#include <platform/Job.h>

namespace cam {

OperationResult generateProfile2D(const Profile2DInput &input, JobContext &job,
                                  const StepObserver *observer)
{
    const std::int32_t kind = input.params.pathKind;
    if (kind != toolpath::OnPathInside && kind != toolpath::OnPathOutside &&
        kind != toolpath::OnLine) {
        job.throwIfCancelled();
        OperationResult refused;
        refused.code = toolpath::kInvalidRequest;
        return refused;
    }
    const std::vector<toolpath::PathGenParams> none;
    ShapeRunInput run;
    run.primary = &input.params;
    run.furtherTools = &none;
    run.shapes = &input.shapes;
    run.tabs = &input.tabs;
    run.workFrame = input.workFrame;
    run.selectionCentre = input.selectionCentre;
    return runShapes(run, job, observer, nullptr);
}

} // namespace cam
