/*
 * Forwards the pipeline's two calls to the free functions that do the work, adding no checks of
 * its own.
 */
#include "FourAxisPipeline.h"

namespace fouraxis {

FourAxisJobResult FourAxisJobPipeline::run(const FourAxisJob &job, JobContext *context)
{
    return runFourAxisPipeline(job, context);
}

std::string FourAxisJobPipeline::combine(const std::vector<StageEntry> &entries, double safeRadius,
                                         const HandoffCheck &check)
{
    return combineStagePrograms(entries, safeRadius, check);
}

} // namespace fouraxis
