#include "Chamfer2DGenerator.h"

#include "ShapeRun.h"

#include <platform/Job.h>

namespace cam {

OperationResult generateChamfer2D(const Chamfer2DInput &input, JobContext &job,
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
    run.workFrame = input.workFrame;
    run.selectionCentre = input.selectionCentre;
    run.levels = LevelPasses::OneLayer;
    return runShapes(run, job, observer, nullptr);
}

} // namespace cam
