#pragma once

// Log texts of the geometry area, kept as the toolpath code has always written them.

namespace Utility::Texts {

inline constexpr char kEdgeFlagError[] = "error in EdgeFlag pos_count isnot 1";
inline constexpr char kContourCount[] = "contour count:%1";

} // namespace Utility::Texts
