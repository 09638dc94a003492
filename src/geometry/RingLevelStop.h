#pragma once

// The job whose Stop the ring offsets heed: a clearing of a whole board's copper offsets
// thousands of rings per level for minutes, so each level first asks the job the calling
// thread is running. Per thread; without a scope nothing is asked.

#include <atomic>

class JobContext;

namespace Utility {

// Makes job the thread's ring-offset job until the scope ends (the one before it then again).
class RingLevelJobScope
{
public:
    explicit RingLevelJobScope(JobContext &job);
    ~RingLevelJobScope();
    RingLevelJobScope(const RingLevelJobScope &) = delete;
    RingLevelJobScope &operator=(const RingLevelJobScope &) = delete;

private:
    JobContext *m_previous;
};

// Leaves the thread without a ring-offset job until the scope ends. Work handed to the shared
// workers takes it: a worker has no job, and the waiter that runs a task no worker has taken
// must not ask in its stead, or how often Stop is asked hangs on who took the work.
class RingLevelJobAside
{
public:
    RingLevelJobAside();
    ~RingLevelJobAside();
    RingLevelJobAside(const RingLevelJobAside &) = delete;
    RingLevelJobAside &operator=(const RingLevelJobAside &) = delete;

private:
    JobContext *m_previous;
};

// Work the level loop runs ahead on a guess and may drop unread: until the scope ends, the
// thread's offsets stop at their next check once dropped is set, as at a Stop, rather than
// run on to their end for nobody. The job's Stop is not asked any more often for it. Scopes
// nest: a check stops at the flag of any scope still open. With stopOf, the work also stops
// once that job says Stop was asked (read without an ask): the level loop's job, when the
// loop runs the work itself; it must outlive the scope.
class RingLevelDropScope
{
public:
    explicit RingLevelDropScope(const std::atomic<bool> &dropped,
                                const JobContext *stopOf = nullptr);
    ~RingLevelDropScope();
    RingLevelDropScope(const RingLevelDropScope &) = delete;
    RingLevelDropScope &operator=(const RingLevelDropScope &) = delete;

    // Whether this scope's work or any it runs inside was dropped. Any thread, while the
    // scope's own thread keeps it open.
    bool dropped() const;

private:
    const std::atomic<bool> *m_flag;
    const JobContext *m_stopOf;
    const RingLevelDropScope *m_previous;
};

// Lets the steps after a level offset's columns (the repair of its parts, its split search)
// ask as throwIfRingLevelsCancelled does until the scope ends. They run inside other work the
// shared workers take too, where the waiter that runs a task would ask in a worker's stead:
// there they ask nothing.
class RingLevelStepAsks
{
public:
    RingLevelStepAsks();
    ~RingLevelStepAsks();
    RingLevelStepAsks(const RingLevelStepAsks &) = delete;
    RingLevelStepAsks &operator=(const RingLevelStepAsks &) = delete;

private:
    bool m_previous;
};

// Throws JobCancelled when the thread's ring-offset job is cancelled or its work was dropped.
void throwIfRingLevelsCancelled();
// For the waits of the level loop: when the thread's ring-offset job says Stop was asked
// (read without an ask, so waiting longer or shorter asks no more often), asks it once, as the
// loop's next check would, and throws JobCancelled.
void throwIfRingLevelStopRequested();
// throwIfRingLevelsCancelled within a RingLevelStepAsks scope; nothing outside one.
void throwIfRingLevelStepCancelled();
// The thread's innermost drop scope, for the workers its offsets share out to ask; null
// outside a RingLevelDropScope.
const RingLevelDropScope *ringLevelDropScope();
// The thread's ring-offset job; null without a scope.
JobContext *ringLevelJob();

} // namespace Utility
