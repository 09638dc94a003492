#pragma once

// Offsets the ring levels hand to the shared workers beside the level loop: the next level's,
// its growth, and the steps a failing check may ask for, guessed ahead.

#include "../RingLevelStop.h"
#include "../mesh/SideTask.h"

#include <platform/Job.h>

#include <atomic>
#include <utility>

namespace Utility {

// Asks no Stop on whichever thread it runs (see RingLevelJobAside): the level loop asks
// between them, and a wait for one hears a Stop without asking more often. Dropped unread,
// its last copy gone (another guess taken, a Stop heard by the loop), it stops at its next
// check as a dropped ahead offset does, rather than hold a worker to its end for nobody. Run
// by the level loop itself, no worker having taken it, it stops at its next check once the
// loop's job says Stop was asked, as the loop's wait on a worker would have heard it, and the
// wait then ends as that wait does.
template <typename Result> class AsideTask : public geometry::SideTask<Result>
{
    using Side = geometry::SideTask<Result>;

public:
    AsideTask() = default;
    // Unposted, it is run by the loop when it asks (see SideTask).
    template <typename Work>
    explicit AsideTask(Work work, bool posted = true)
        : Side(typename Side::DroppableWork(
                   [work = std::move(work)](const std::atomic<bool> &dropped) mutable {
                       // A worker has no job; the loop's outlives its own wait.
                       const JobContext *waiter = ringLevelJob();
                       const RingLevelJobAside aside;
                       const RingLevelDropScope drop(dropped, waiter);
                       return work();
                   }),
               posted)
    {
    }
    // The waits of the level loop on a worker's offset end at a Stop (see
    // throwIfRingLevelStopRequested); on a worker, which has no job, they wait it out.
    const Result &result() const
    {
        if (!ringLevelJob())
            return Side::result();
        return heeding(
            [this](const auto &heed) -> const Result & { return this->Side::result(heed); });
    }
    Result take()
    {
        if (!ringLevelJob())
            return Side::take();
        return heeding([this](const auto &heed) { return this->Side::take(heed); });
    }

private:
    // wait(heed) as the loop waits. A run of its own that the job's Stop ended is the wait's
    // Stop: asked once, as the wait on a worker asks it.
    template <typename Wait> static decltype(auto) heeding(const Wait &wait)
    {
        bool heard = false;
        const auto heed = [&heard] {
            heard = true;
            throwIfRingLevelStopRequested();
            heard = false;
        };
        try {
            return wait(heed);
        } catch (const JobCancelled &) {
            if (!heard)
                throwIfRingLevelStopRequested();
            throw;
        }
    }
};

} // namespace Utility
