#pragma once

namespace tridexel {

inline constexpr double kPi = 3.14159265358979323846;
// Most OpenMP threads one cutting pass or block delta uses.
inline constexpr int kMaxThreads = 24;

} // namespace tridexel
