#pragma once

#include "../job/FourAxisJob.h"

#include <string>
#include <vector>

class JobContext;

namespace fouraxis {

// The seam between the job service and the job itself, so the service can be driven by a
// scripted stand-in in tests. Both calls run on the calling thread and throw what the job
// throws; implementations keep no state between calls.
class FourAxisPipeline
{
public:
    virtual ~FourAxisPipeline() = default;
    virtual FourAxisJobResult run(const FourAxisJob &job, JobContext *context) = 0;
    virtual std::string combine(const std::vector<FourAxisProgramEntry> &entries,
                                const HandoffContext &context) = 0;
};

// The real job: runFourAxisPipeline and combineFourAxisPrograms.
class FourAxisJobPipeline : public FourAxisPipeline
{
public:
    FourAxisJobResult run(const FourAxisJob &job, JobContext *context) override;
    std::string combine(const std::vector<FourAxisProgramEntry> &entries,
                        const HandoffContext &context) override;
};

} // namespace fouraxis
