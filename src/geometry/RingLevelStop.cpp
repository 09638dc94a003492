/*
 * Keeps, per thread, the job whose Stop the ring offsets heed and a chain of drop flags, and turns
 * either into JobCancelled at a check. Each scope object saves the thread's previous value and
 * puts it back when destroyed, so scopes must end in reverse order on the thread that opened them.
 */
#include "RingLevelStop.h"

#include <platform/Job.h>

namespace Utility {

namespace {

thread_local JobContext *t_ringJob = nullptr;
thread_local const RingLevelDropScope *t_dropped = nullptr;
thread_local bool t_stepAsks = false;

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

RingLevelDropScope::RingLevelDropScope(const std::atomic<bool> &dropped, const JobContext *stopOf)
    : m_flag(&dropped), m_stopOf(stopOf), m_previous(t_dropped)
{
    t_dropped = this;
}

RingLevelDropScope::~RingLevelDropScope()
{
    t_dropped = m_previous;
}

RingLevelStepAsks::RingLevelStepAsks() : m_previous(t_stepAsks)
{
    t_stepAsks = true;
}

RingLevelStepAsks::~RingLevelStepAsks()
{
    t_stepAsks = m_previous;
}

void throwIfRingLevelStepCancelled()
{
    if (t_stepAsks)
        throwIfRingLevelsCancelled();
}

void throwIfRingLevelsCancelled()
{
    if (t_ringJob)
        t_ringJob->throwIfCancelled();
    // Checked even when no job is set: work running under RingLevelJobAside can be stopped here
    // through its drop flag alone.
    if (t_dropped && t_dropped->dropped())
        throw JobCancelled();
}

void throwIfRingLevelStopRequested()
{
    if (t_ringJob && t_ringJob->stopRequested()) {
        t_ringJob->throwIfCancelled();
        // A job that read Stop and then says go on (one asked from several threads at once
        // may) has been stopped all the same.
        throw JobCancelled();
    }
}

bool RingLevelDropScope::dropped() const
{
    // Walks outwards through the enclosing scopes, reading pointers fixed at construction. The
    // flag publishes no other data to this loop, so a relaxed load is enough.
    for (const RingLevelDropScope *d = this; d; d = d->m_previous)
        if (d->m_flag->load(std::memory_order_relaxed) ||
            (d->m_stopOf && d->m_stopOf->stopRequested()))
            return true;
    return false;
}

const RingLevelDropScope *ringLevelDropScope()
{
    return t_dropped;
}

JobContext *ringLevelJob()
{
    return t_ringJob;
}

} // namespace Utility
