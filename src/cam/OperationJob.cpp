/*
 * Runs each 2D operation's generator on a Job: the input moves into a shared constant snapshot,
 * the generator reads it together with the job's context, and the outcome goes to the caller's
 * done callback. The three starters differ only in the input type and the generator they hand to
 * startOn.
 */
#include "OperationJob.h"

#include <memory>
#include <utility>

namespace cam {

namespace {

// The snapshot lives as long as the work does, whoever lets go of it first.
template <typename Input, typename Generate>
bool startOn(Job &job, Input input, Generate generate, OperationDone done)
{
    // The input is moved here before the start is tried, so it is spent even when the job refuses.
    auto snapshot = std::make_shared<const Input>(std::move(input));
    return job.start<OperationResult>(
        [snapshot, generate](JobContext &context) { return generate(*snapshot, context); },
        std::move(done));
}

} // namespace

bool startPocket2DJob(Job &job, Pocket2DInput input, OperationDone done)
{
    return startOn(
        job, std::move(input),
        [](const Pocket2DInput &in, JobContext &context) { return generatePocket2D(in, context); },
        std::move(done));
}

bool startProfile2DJob(Job &job, Profile2DInput input, OperationDone done)
{
    return startOn(
        job, std::move(input),
        [](const Profile2DInput &in, JobContext &context) {
            return generateProfile2D(in, context);
        },
        std::move(done));
}

bool startDrill2DJob(Job &job, Drill2DInput input, OperationDone done)
{
    return startOn(
        job, std::move(input),
        [](const Drill2DInput &in, JobContext &context) { return generateDrill2D(in, context); },
        std::move(done));
}

} // namespace cam
