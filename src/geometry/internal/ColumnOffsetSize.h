#pragma once

#include <cstddef>

namespace Clip::Bridge {

// Sets of fewer vertices than this are offset in one run rather than by columns: cheap enough.
inline constexpr std::size_t kColumnMinPoints = 16384;

} // namespace Clip::Bridge
