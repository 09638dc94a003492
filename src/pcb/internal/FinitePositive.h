#pragma once

// A size read from a file or a tool is usable only when it is a real number above zero.

#include <cmath>

namespace pcbvalues {

inline bool finitePositive(double value)
{
    return std::isfinite(value) && value > 0.0;
}

} // namespace pcbvalues
