/*
 * Gives pi as a compile-time double, to the type's full precision.
 */
#pragma once

namespace fouraxis::detail {

constexpr double kPi = 3.14159265358979323846;

} // namespace fouraxis::detail
