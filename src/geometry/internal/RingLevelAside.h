#pragma once

// Offsets the ring levels hand to the shared workers beside the level loop: the next level's,
// its growth, and the steps a failing check may ask for, guessed ahead.

#include "../RingLevelStop.h"
#include "../mesh/SideTask.h"

#include <atomic>
#include <utility>

namespace Utility {

// Asks no Stop on whichever thread it runs (see RingLevelJobAside): the level loop asks
// between them, and a wait for one hears a Stop without asking more often. Dropped unread,
// its last copy gone (another guess taken, a Stop heard by the loop), it stops at its next
// check as a dropped ahead offset does, rather than hold a worker to its end for nobody.
template <typename Result> class AsideTask : public geometry::SideTask<Result>
{
public:
    AsideTask() = default;
    template <typename Work>
    explicit AsideTask(Work work)
        : geometry::SideTask<Result>(typename geometry::SideTask<Result>::DroppableWork(
              [work = std::move(work)](const std::atomic<bool> &dropped) mutable {
                  const RingLevelJobAside aside;
                  const RingLevelDropScope drop(dropped);
                  return work();
              }))
    {
    }
    // The waits of the level loop on a worker's offset end at a Stop (see
    // throwIfRingLevelStopRequested); on a worker, which has no job, they wait it out.
    const Result &result() const
    {
        if (!ringLevelJob())
            return geometry::SideTask<Result>::result();
        return geometry::SideTask<Result>::result(throwIfRingLevelStopRequested);
    }
    Result take()
    {
        if (!ringLevelJob())
            return geometry::SideTask<Result>::take();
        return geometry::SideTask<Result>::take(throwIfRingLevelStopRequested);
    }
};

} // namespace Utility
