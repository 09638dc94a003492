/*
 * Hands both pipeline calls to the shared stage helpers: a run ends in an exception whatever its
 * parameters, and a combination uses the stage programs alone.
 */
#include "FourAxisPipelineStandIn.h"

#include "FourAxisStagePrograms.h"

#include <stdexcept>

void FourAxisPipelineStandIn::checkParams(const FourAxisPipelineParams &params)
{
    checkFourAxisParams(params);
}

FourAxisPipelineResult FourAxisPipelineStandIn::runFourAxisPipeline(FourAxisPipelineParams params)
{
    // Comes first so that bad parameters surface as std::invalid_argument, ahead of the
    // runtime_error.
    checkParams(params);
    throw std::runtime_error("The four-axis toolpath planner is not part of this build.");
}

std::string
FourAxisPipelineStandIn::combineFourAxisPrograms(const std::vector<FourAxisStageProgram> &stages,
                                                 const FourAxisHandoffCheck &)
{
    return combineFourAxisStages(stages);
}
