#pragma once

// A size read from a file or a tool is usable only when it is a real number above zero, and
// any number of a file only within a range the shapes can compute with.

#include <cmath>

namespace pcbvalues {

inline bool finitePositive(double value)
{
    return std::isfinite(value) && value > 0.0;
}

// The largest magnitude of a coordinate or size the readers take, in file units: garbage such
// as 1e308 would overflow every later computation.
constexpr double kLargestFileValue = 1e9;

inline bool withinFileRange(double value)
{
    return std::isfinite(value) && std::fabs(value) <= kLargestFileValue;
}

} // namespace pcbvalues
