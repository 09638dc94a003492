#pragma once

// Offsets the ring levels hand to the shared workers beside the level loop: the next level's,
// its growth, and the steps a failing check may ask for, guessed ahead.

#include "RingLevelStop.h"
#include "mesh/SideTask.h"

#include <atomic>
#include <utility>

namespace Utility {

// Asks no Stop on whichever thread it runs (see RingLevelJobAside): the level loop asks
// between them. Dropped unread, its last copy gone (another guess taken, a Stop heard by the
// loop), it stops at its next check as a dropped ahead offset does, rather than hold a worker
// to its end for nobody.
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
};

} // namespace Utility
