#pragma once

// Room reserved for a list of tens of megabytes: its first touch (the system clearing each
// page) costs more than the fill that follows, so it is paid in large pages and piece by piece
// on the shared workers rather than page by page on the one thread that fills it.

#include <cstddef>
#include <vector>

namespace cam {

// Writes zeros over `bytes` of storage at `room` that no object lives in yet (a vector's room
// past its size), in large pages where the system gives them; a room of a few megabytes is
// left as it is. Any thread.
void touchFreshRoom(void *room, std::size_t bytes);

// Room for `size` values in list past those it holds, touched as touchFreshRoom does.
template <typename T> void reserveFreshRoom(std::vector<T> &list, std::size_t size)
{
    if (size <= list.capacity())
        return;
    const std::size_t held = list.size();
    list.reserve(size);
    touchFreshRoom(list.data() + held, (list.capacity() - held) * sizeof(T));
}

} // namespace cam
