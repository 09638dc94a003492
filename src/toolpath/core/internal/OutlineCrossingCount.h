#pragma once

#include <cstddef>

namespace toolpath::internal {

// The outlines checked so far for crossing themselves, in this process, on any thread: shows a
// test how much of the check runs between two asks of Stop.
std::size_t outlinesCheckedForCrossing();

} // namespace toolpath::internal
