#pragma once

// Room reserved for a list of tens of megabytes: its first touch (the system clearing each
// page) costs more than the fill that follows, so it is paid in large pages and piece by piece
// on the shared workers rather than page by page on the one thread that fills it.

#include <platform/LargePages.h>

#include <cstddef>
#include <vector>

namespace cam {

// Writes once to each page of `bytes` of storage at `room` that no object lives in yet (a
// vector's room past its size) on the shared workers; its values are left unspecified. A room
// of a few megabytes is left to the fill. Any thread.
void touchFreshRoom(void *room, std::size_t bytes);

// Room for `size` values in list on large pages, its fresh room touched as touchFreshRoom does.
template <typename T> void reserveFreshRoom(std::vector<T> &list, std::size_t size)
{
    if (size <= list.capacity())
        return;
    LargePages::reserve(list, size, false);
    const std::size_t held = list.size();
    touchFreshRoom(list.data() + held, (list.capacity() - held) * sizeof(T));
}

} // namespace cam
