#include "internal/FreshRoom.h"

#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>

namespace cam {

void touchFreshRoom(void *room, std::size_t bytes)
{
    // A large page a piece; a room of a few is left to the fill.
    constexpr std::size_t kTouchBytes = std::size_t(2) << 20;
    if (bytes < 4 * kTouchBytes)
        return;
    auto *const at = static_cast<unsigned char *>(room);
    geometry::eachPiece(
        geometry::ThreadPool::lasting(), bytes, kTouchBytes,
        [at](std::size_t, std::size_t first, std::size_t last) {
            LargePages::touchPages(at + first, last - first);
        },
        geometry::noCheck, 0.0, 1.0);
}

} // namespace cam
