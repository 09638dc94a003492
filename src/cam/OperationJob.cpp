#include "OperationJob.h"

#include <memory>
#include <utility>

namespace cam {

bool startPocket2DJob(Job &job, Pocket2DInput input,
                      std::function<void(JobResult<OperationResult>)> done)
{
    auto snapshot = std::make_shared<const Pocket2DInput>(std::move(input));
    return job.start<OperationResult>(
        [snapshot](JobContext &context) { return generatePocket2D(*snapshot, context); },
        std::move(done));
}

} // namespace cam
