#pragma once

#include "FourAxisPipeline.h"

// The pipeline seam's stand-in until the four-axis planners exist: it checks the parameters
// as the pipeline does and then refuses to plan ("The four-axis toolpath planner is not part
// of this build."); it combines stage programs in the pipeline's text layout, without the
// whole-turn A shift lines of a safe handoff (that needs the planners' collision check).
// Any thread.
class FourAxisPipelineStandIn : public FourAxisPipeline
{
public:
    FourAxisPipelineResult runFourAxisPipeline(FourAxisPipelineParams params) override;
    std::string combineFourAxisPrograms(const std::vector<FourAxisStageProgram> &stages,
                                        const FourAxisHandoffCheck &check) override;

    // The checks the pipeline makes before it plans; throws std::invalid_argument.
    static void checkParams(const FourAxisPipelineParams &params);
};
