#include "RingLevelStop.h"

#include <platform/Job.h>

namespace Utility {

namespace {

thread_local JobContext *t_ringJob = nullptr;

} // namespace

RingLevelJobScope::RingLevelJobScope(JobContext &job) : m_previous(t_ringJob)
{
    t_ringJob = &job;
}

RingLevelJobScope::~RingLevelJobScope()
{
    t_ringJob = m_previous;
}

RingLevelJobAside::RingLevelJobAside() : m_previous(t_ringJob)
{
    t_ringJob = nullptr;
}

RingLevelJobAside::~RingLevelJobAside()
{
    t_ringJob = m_previous;
}

void throwIfRingLevelsCancelled()
{
    if (t_ringJob)
        t_ringJob->throwIfCancelled();
}

JobContext *ringLevelJob()
{
    return t_ringJob;
}

} // namespace Utility
