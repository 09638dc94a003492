#pragma once

// An operation run as a job: the snapshot goes to a worker thread of the owner's Job, and the
// result comes back on the owner's thread, where the toolpaths are stored and drawn.

#include "Drill2DGenerator.h"
#include "OperationResult.h"
#include "Pocket2DGenerator.h"
#include "Profile2DGenerator.h"

#include <platform/Job.h>

#include <functional>

namespace cam {

using OperationDone = std::function<void(JobResult<OperationResult>)>;

// Starts the operation on job with its own copy of the input; done runs on the job's thread
// with the result, or cancelled, or the English text of what the generation threw. False
// (nothing started) while the job still runs earlier work. Owner's thread.
bool startPocket2DJob(Job &job, Pocket2DInput input, OperationDone done);
bool startProfile2DJob(Job &job, Profile2DInput input, OperationDone done);
bool startDrill2DJob(Job &job, Drill2DInput input, OperationDone done);

} // namespace cam
