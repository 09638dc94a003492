/*
 * Forwards both calls unchanged to the free functions that do the work, so their results and
 * exceptions reach the caller as they are.
 */
#include "FourAxisPipeline.h"

namespace fouraxis {

FourAxisJobResult FourAxisJobPipeline::run(const FourAxisJob &job, JobContext *context)
{
    return runFourAxisPipeline(job, context);
}

std::string FourAxisJobPipeline::combine(const std::vector<FourAxisProgramEntry> &entries,
                                         const HandoffContext &context)
{
    return combineFourAxisPrograms(entries, context);
}

} // namespace fouraxis
