#include "Chamfer2DGenerator.h"

#include "ShapeRun.h"

#include <platform/Job.h>

namespace cam {

OperationResult generateChamfer2D(const Chamfer2DInput &input, JobContext &job,
                                  const StepObserver *observer)
{
    if (!isContourKind(input.params.pathKind))
        return refuseRequestKind(job);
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
