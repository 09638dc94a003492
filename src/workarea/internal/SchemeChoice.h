#pragma once

namespace workarea {

// The choice mode of a scheme's contour records: their objects were chosen by the scheme, not
// picked by the user.
inline constexpr int kFixedByScheme = 2;

} // namespace workarea
